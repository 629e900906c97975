// The matchmaker through the official client, with the hooks of modules/matchmaker_probe.lua on
// a server that runs the test modules alone, matching every second.
import { test, before, after } from "node:test";
import assert from "node:assert/strict";
import { startServer, newDeviceId, outsideServer, outsideProbesOnly, runId, sleep } from "./support.mjs";

const skip = outsideServer && !outsideProbesOnly ? "the outside server does not run the probe modules alone" : false;

let server, client;
const sockets = [];
before(async () => {
  if (skip) return;
  server = await startServer(["--matchmaker.interval_sec", "1"], { withGame: false });
  client = server.client();
});
after(async () => {
  for (const s of sockets) s.disconnect(false);
  await server?.stop();
});

// A user whose socket keeps every matchmaker_matched push as the server wrote it, with its time.
async function player() {
  const session = await client.authenticateDevice(newDeviceId("matchmaker"), true);
  const socket = client.createSocket(false, false);
  await socket.connect(session, false);
  sockets.push(socket);
  const p = { session, socket, matched: [] };
  socket.adapter._socket.addEventListener("message", (evt) => {
    const m = JSON.parse(evt.data);
    if (m.matchmaker_matched) p.matched.push({ at: Date.now(), push: m.matchmaker_matched });
  });
  p.add = (query, min, max, strings, numbers) => socket.addMatchmaker(query, min, max, strings, numbers);
  return p;
}

async function until(check, ms = 8000) {
  const end = Date.now() + ms;
  while (Date.now() < end) {
    if (check()) return true;
    await sleep(50);
  }
  return false;
}

const uniq = (() => {
  let n = 0;
  return () => `r${runId}n${++n}`;
})();
const claims = (token) => JSON.parse(Buffer.from(token.split(".")[1], "base64url").toString("utf8"));

test("the game's query: both users get the hook's match id, no token, and join that match", { skip }, async () => {
  const run = uniq();
  const query = "+properties.mode:online_match3 +properties.playerCount:2 +properties.queue:public +properties.run:" + run;
  const strings = { mode: "online_match3", playerCount: "2", queue: "public", hook: "yes", run };
  const [a, b] = [await player(), await player()];
  const ta = await a.add(query, 2, 2, strings);
  const tb = await b.add(query, 2, 2, strings);
  assert.match(ta.ticket, /^[0-9a-f-]{36}$/);
  assert.ok(await until(() => a.matched.length && b.matched.length));
  const [pa, pb] = [a.matched[0].push, b.matched[0].push];
  assert.equal(pa.ticket, ta.ticket);
  assert.equal(pb.ticket, tb.ticket);
  assert.match(pa.match_id, /^[0-9a-f-]{36}\.\w+$/);
  assert.equal(pa.match_id, pb.match_id);
  assert.equal(pa.token, undefined);
  assert.equal(pa.users.length, 2);
  assert.deepEqual(pa.self.presence.user_id, a.session.user_id);
  assert.deepEqual(pa.self.string_properties, strings);
  assert.equal(pa.self.numeric_properties, undefined);
  assert.deepEqual(new Set(pa.users.map((u) => u.presence.user_id)), new Set([a.session.user_id, b.session.user_id]));
  for (const p of [a, b]) {
    const joined = await p.socket.joinMatch(pa.match_id);
    assert.equal(joined.match_id, pa.match_id);
    assert.equal(joined.authoritative, true);
  }
});

test("min 2 / max 4 waits one tick more than min 2 / max 2; without the hook the push carries a token", { skip }, async () => {
  const [p, q] = [uniq(), uniq()];
  const users = [await player(), await player(), await player(), await player()];
  const tickets = await Promise.all([
    users[0].add("+properties.pair:" + p, 2, 2, { pair: p }),
    users[1].add("+properties.pair:" + p, 2, 2, { pair: p }),
    users[2].add("+properties.pair:" + q, 2, 4, { pair: q }, { skill: 1.5 }),
    users[3].add("+properties.pair:" + q, 2, 4, { pair: q }, { skill: 3 }),
  ]);
  assert.ok(await until(() => users.every((u) => u.matched.length)));
  const [first, second] = [users[0].matched[0], users[2].matched[0]];
  assert.ok(second.at - first.at >= 500, `min 2 / max 4 after ${second.at - first.at} ms`);
  assert.equal(users[1].matched[0].push.token, first.push.token);
  assert.equal(users[3].matched[0].push.token, second.push.token);
  for (const { at, push } of [first, second]) {
    assert.equal(push.match_id, undefined);
    const c = claims(push.token);
    assert.deepEqual(Object.keys(c).sort(), ["exp", "mid"]);
    assert.match(c.mid, /^[0-9a-f-]{36}\.$/);
    assert.ok(Math.abs(c.exp - at / 1000 - 30) <= 2, `exp ${c.exp} at ${at}`);
  }
  assert.deepEqual(users[2].matched[0].push.self.numeric_properties, { skill: 1.5 });
  assert.equal(users[2].matched[0].push.ticket, tickets[2].ticket);
});

test("one ticket's query accepting the other's properties is enough", { skip }, async () => {
  const run = uniq();
  const [a, b] = [await player(), await player()];
  const ta = await a.add(`+properties.mode:y +properties.run:${run}`, 2, 2, { mode: "a", run });
  await b.add(`+properties.mode:a +properties.run:${run}`, 2, 2, { mode: "x", run });
  assert.ok(await until(() => a.matched.length && b.matched.length));
  // A matched ticket is gone from the pool.
  await assert.rejects(a.socket.removeMatchmaker(ta.ticket), (e) => e.code === 3 && e.message === "Matchmaker ticket not found");
});

test("refused tickets: counts, queries, the fourth ticket of a session, removals", { skip }, async () => {
  const a = await player();
  const raw = (body) => a.socket.send({ matchmaker_add: body });
  const refused = [
    [{ min_count: 1, max_count: 2, query: "*" }, 3, "Invalid minimum count, must be >= 2"],
    [{}, 3, "Invalid minimum count, must be >= 2"],
    [{ min_count: 3, max_count: 2, query: "*" }, 3, "Invalid maximum count, must be >= minimum count"],
    [{ min_count: 2, max_count: 4, query: "*", count_multiple: 3 }, 3, "Invalid count multiple for minimum count, must divide"],
  ];
  // Not queries on a real server ("mode:(" is one: parentheses are plain characters there).
  for (const query of ['properties.mode:"abc', "a:b:c", "+", "properties.mode:", "properties.x:>=abc", "   "])
    refused.push([{ min_count: 2, max_count: 2, query }, undefined, "Error adding to matchmaker"]);
  for (const [body, code, message] of refused)
    await assert.rejects(raw(body), (e) => e.code === code && e.message === message, JSON.stringify(body));

  const never = "+properties.never:" + uniq();
  const held = [];
  for (let i = 0; i < 3; i++) held.push((await a.add(never, 2, 2, {})).ticket);
  await assert.rejects(a.add(never, 2, 2, {}), (e) => e.code === undefined && e.message === "Error adding to matchmaker");

  const other = await player();
  const removals = [
    [held[0], null],
    [held[0], "Matchmaker ticket not found"],
    ["00000000-0000-4000-8000-000000000000", "Matchmaker ticket not found"],
    ["garbage", "Matchmaker ticket not found"],
    ["", "Invalid matchmaker ticket"],
  ];
  for (const [ticket, message] of removals) {
    const removal = a.socket.send({ matchmaker_remove: { ticket } });
    if (!message) await removal;
    else await assert.rejects(removal, (e) => e.code === 3 && e.message === message, ticket);
  }
  // Another session cannot remove a ticket that is not its own.
  await assert.rejects(other.socket.removeMatchmaker(held[1]), (e) => e.code === 3);
  await a.socket.removeMatchmaker(held[1]);
  await a.socket.removeMatchmaker(held[2]);
});

test("the before hook refuses a ticket, which never matches, and rewrites another's tag", { skip }, async () => {
  const run = uniq();
  const query = "+properties.run:" + run;
  const [a, b, c] = [await player(), await player(), await player()];
  await assert.rejects(a.add(query, 2, 2, { run, refuse: "yes" }), (e) => e.code === 7 && e.message === "refused by probe");
  await b.add(query, 2, 2, { run, tag: "original" });
  await c.add(query, 2, 2, { run });
  assert.ok(await until(() => b.matched.length && c.matched.length));
  const fromB = c.matched[0].push.users.find((u) => u.presence.user_id === b.session.user_id);
  assert.equal(fromB.string_properties.tag, "rewritten");
  assert.deepEqual(b.matched[0].push.self.string_properties, { run, tag: "rewritten" });
  await sleep(1500);
  assert.deepEqual(a.matched, []);
  // The refusal left the socket open.
  assert.deepEqual(await a.socket.rpc("probe_env", "{}").then((r) => typeof r.payload), "string");
});

test("a ticket without a query is accepted and matches as \"*\"", { skip }, async () => {
  const [a, b] = [await player(), await player()];
  await a.socket.send({ matchmaker_add: { min_count: 2, max_count: 2, string_properties: { x: "1" } } });
  await b.add("*", 2, 2, {});
  assert.ok(await until(() => a.matched.length && b.matched.length));
  assert.deepEqual(a.matched[0].push.users.map((u) => u.presence.user_id).sort(), [a.session.user_id, b.session.user_id].sort());
});
