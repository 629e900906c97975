// Authoritative matches through the official client, with the probe handler of modules/match_probe.lua.
import { test, before, after } from "node:test";
import assert from "node:assert/strict";
import { startServer, newDeviceId, outsideServer, sleep } from "./support.mjs";

// A server started here gets the env entry; one outside must be started with it to check it.
const envChecked = !outsideServer || process.env.GLIMMARK_CONFORMANCE_RUNTIME_ENV === "a=b";

let server, client;
const sockets = [];
before(async () => {
  server = await startServer(["--runtime.env", "a=b"]);
  client = server.client();
});
after(async () => {
  for (const s of sockets) s.disconnect(false);
  await server.stop();
});

// A user with a socket that records what it is sent as the server wrote it (the client rewrites
// match data in place): every frame's kind in order, match data and presence events.
async function player() {
  const session = await client.authenticateDevice(newDeviceId("match"), true);
  const socket = client.createSocket(false, false);
  await socket.connect(session, false);
  sockets.push(socket);
  const p = { session, socket, data: [], events: [], order: [] };
  socket.adapter._socket.addEventListener("message", (evt) => {
    const m = JSON.parse(evt.data);
    if (m.match_data) {
      p.order.push("data:" + (m.match_data.op_code ?? "0"));
      const raw = { ...m.match_data, data: m.match_data.data ? Buffer.from(m.match_data.data, "base64") : undefined };
      if (!m.match_data.data) delete raw.data;
      p.data.push({ keys: Object.keys(m.match_data).sort(), raw });
    } else if (m.match_presence_event) {
      p.order.push("event");
      p.events.push(m.match_presence_event);
    } else {
      p.order.push(Object.keys(m).filter((k) => k !== "cid").join(","));
    }
  });
  p.join = (id, metadata) => socket.joinMatch(id, undefined, metadata);
  p.rpc = async (id, input) => JSON.parse((await socket.rpc(id, JSON.stringify(input))).payload ?? "null");
  return p;
}

async function until(check, ms = 5000) {
  const end = Date.now() + ms;
  while (Date.now() < end) {
    if (await check()) return true;
    await sleep(50);
  }
  return false;
}

const text = (raw) => (raw.data ? raw.data.toString("utf8") : undefined);
const presenceOf = (reply) => reply.self;

test("joins: the handler's broadcast comes before the reply, which counts only the others", async () => {
  const [a, b] = [await player(), await player()];
  const { match_id } = await a.rpc("probe_create_match", {});
  assert.match(match_id, /^[0-9a-f-]{36}\.\w+$/);

  const first = await a.join(match_id);
  assert.deepEqual([first.match_id, first.authoritative, first.label], [match_id, true, "probe-label"]);
  assert.equal(first.size, undefined);
  assert.equal(first.presences, undefined);
  assert.ok(await until(() => a.events.length === 1));
  assert.deepEqual(a.events[0].joins, [presenceOf(first)]);

  const second = await b.join(match_id);
  assert.equal(second.size, 1);
  assert.deepEqual(second.presences, [presenceOf(first)]);
  assert.ok(await until(() => a.events.length === 2 && b.events.length === 1));
  for (const p of [a, b]) {
    const hello = p.data.filter((d) => d.raw.op_code === "100");
    assert.deepEqual(JSON.parse(text(hello.at(-1).raw)).joined, 2);
    assert.equal(hello.at(-1).raw.presence, undefined);
  }
  // The joiner has op 100 before its reply, then its own join; the others op 100, then the join.
  const matchFrames = (p) => p.order.filter((k) => k === "match" || k === "event" || k.startsWith("data:"));
  assert.deepEqual(matchFrames(b), ["data:100", "match", "event"]);
  assert.deepEqual(matchFrames(a), ["data:100", "match", "event", "data:100", "event"]);
  assert.deepEqual(a.events[1].joins, [presenceOf(second)]);
  assert.deepEqual(b.events[0].joins, [presenceOf(second)]);

  const live = await a.rpc("probe_match_get", { match_id });
  assert.deepEqual(live, { match_id, authoritative: true, label: "probe-label", size: 2, tick_rate: 2, handler_name: "match_probe" });
});

test("data is echoed by the handler to every member with its sender, as the handler sends it", async () => {
  const [a, b] = [await player(), await player()];
  const { match_id } = await a.rpc("probe_create_match", {});
  const joinedA = await a.join(match_id);
  await b.join(match_id);
  assert.ok(await until(() => a.events.length === 2));
  const cases = [
    { op: 1, data: "hello", reliable: false, keys: ["data", "match_id", "op_code", "presence", "reliable"] },
    { op: 0, data: undefined, reliable: true, keys: ["match_id", "presence", "reliable"] },
    { op: 3, data: "x".repeat(2800), reliable: true, keys: ["data", "match_id", "op_code", "presence", "reliable"] },
  ];
  for (const c of cases) {
    a.data.length = 0;
    b.data.length = 0;
    await a.socket.sendMatchState(match_id, c.op, c.data, [presenceOf(joinedA)], c.reliable);
    const echoes = (p) => p.data.filter((d) => d.raw.presence);
    assert.ok(await until(() => echoes(a).length === 1 && echoes(b).length === 1), `op ${c.op}`);
    for (const p of [a, b]) {
      const got = echoes(p)[0];
      assert.deepEqual(got.keys, c.keys, `op ${c.op}`);
      assert.equal(got.raw.op_code, c.op ? String(c.op) : undefined);
      assert.equal(text(got.raw), c.data);
      assert.equal(got.raw.reliable, true);
      assert.deepEqual(got.raw.presence, presenceOf(joinedA));
    }
  }
});

test("a refused join, a leave, and data from one who is not in the match", async () => {
  const [a, b, c] = [await player(), await player(), await player()];
  const { match_id } = await a.rpc("probe_create_match", {});
  await a.join(match_id);
  await b.join(match_id);
  await assert.rejects(c.join(match_id, { reject: "yes" }), (e) => e.code === 5 && e.message === "rejected by probe");

  // Not a member: dropped before the handler, no echo and no error.
  await c.socket.sendMatchState(match_id, 7, "outsider");
  const joinedC = await c.join(match_id);
  await sleep(1200);
  assert.equal(a.data.filter((d) => d.raw.op_code === "7").length, 0);

  a.events.length = 0;
  b.events.length = 0;
  c.events.length = 0;
  await c.socket.leaveMatch(match_id);
  assert.ok(await until(() => a.events.length === 1 && b.events.length === 1));
  await sleep(500);
  for (const p of [a, b]) assert.deepEqual(p.events, [{ match_id, leaves: [presenceOf(joinedC)] }]);
  assert.deepEqual(c.events, []);
});

test("a match its handler ended tells its members nothing and is gone", async () => {
  const [a, b] = [await player(), await player()];
  const { match_id } = await a.rpc("probe_create_match", { ticks: 3 });
  await a.join(match_id);
  assert.ok(await until(async () => (await a.rpc("probe_match_get", { match_id })) === null, 10000));
  a.data.length = 0;
  a.events.length = 0;
  await a.socket.sendMatchState(match_id, 1, "late");
  await sleep(2000);
  assert.deepEqual([a.data, a.events], [[], []]);
  for (const p of [a, b])
    await assert.rejects(p.join(match_id), (e) => e.code === 4 && e.message === "Match not found");
  await a.socket.leaveMatch(match_id);
});

test("signals reach the handler, and the env entry reaches functions and matches", async (t) => {
  const a = await player();
  const { match_id } = await a.rpc("probe_create_match", {});
  assert.deepEqual(await a.rpc("probe_signal", { match_id, data: "ping" }), { data: "ping" });
  if (!envChecked) return t.skip("the outside server was not started with --runtime.env a=b");
  assert.deepEqual(await a.rpc("probe_env", {}), { a: "b" });
  assert.deepEqual(JSON.parse((await a.rpc("probe_signal", { match_id, data: "env" })).data), { a: "b" });
});
