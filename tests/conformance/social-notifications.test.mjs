import { test, before, after } from "node:test";
import assert from "node:assert/strict";
import { startServer } from "./support.mjs";
import { closeAll, connectUser, rest, waitFor } from "./social_support.mjs";

let server, client, target, senders;
before(async () => {
  server = await startServer([], { withGame: false });
  client = server.client();
  target = await connectUser(server, client);
  senders = [];
  for (let i = 0; i < 3; i++) senders.push(await connectUser(server, client));
  // Each direct join to the absent user leaves one stored notification.
  for (const s of senders) {
    await s.socket.send({ channel_join: { target: target.id, type: 2, persistence: true } });
    await waitFor(target.log, (m) => m.notifications?.notifications?.[0]?.sender_id === s.id);
  }
});
after(async () => {
  closeAll();
  await server.stop();
});

const list = (query) => rest(server, target.session, "GET", `/v2/notification${query}`);

test("every socket of the user gets one envelope per send", async () => {
  const pushes = target.log.filter((m) => m.notifications);
  assert.equal(pushes.length, 3);
  assert.deepEqual(pushes.map((m) => m.notifications.notifications.length), [1, 1, 1]);
});

test("the list: default limit 1, stored contents rewritten, the cacheable cursor gives newer ones only", async () => {
  const one = await list("");
  assert.equal(one.body.notifications.length, 1);
  const all = await list("?limit=100");
  assert.equal(all.status, 200);
  assert.deepEqual(all.body.notifications.map((n) => n.sender_id), senders.map((s) => s.id));
  const n = all.body.notifications[0];
  assert.equal(n.subject, `${senders[0].name} wants to chat`);
  assert.equal(n.code, -1);
  assert.equal(n.persistent, true);
  assert.equal(n.content, `{"username": "${senders[0].name}"}`);
  assert.ok(all.body.cacheable_cursor);

  const first = await list("?limit=1");
  const rest2 = await list(`?limit=100&cacheable_cursor=${encodeURIComponent(first.body.cacheable_cursor)}`);
  assert.deepEqual(rest2.body.notifications.map((x) => x.id), all.body.notifications.slice(1).map((x) => x.id));
  for (const limit of ["0", "101"])
    assert.deepEqual(await list(`?limit=${limit}`),
      { status: 400, body: { code: 3, message: "Invalid limit - limit must be between 1 and 100." } });
});

test("delete removes the named ones", async () => {
  const all = (await list("?limit=100")).body.notifications;
  const del = await rest(server, target.session, "DELETE", `/v2/notification?ids=${all[0].id}&ids=${all[1].id}`);
  assert.deepEqual(del, { status: 200, body: {} });
  const left = await list("?limit=100");
  assert.deepEqual(left.body.notifications.map((x) => x.id), [all[2].id]);
});

test("a server function's notification: one push with its code, subject, content and sender; listed only when persistent", async () => {
  const me = await connectUser(server, client);
  const send = (persistent, code) =>
    client.rpc(me.session, "conformance_notify", { subject: `s${code}`, content: { b: 2, a: "یک" }, code, persistent });
  await send(true, 201);
  await send(false, 202);
  const first = await waitFor(me.log, (m) => m.notifications?.notifications?.[0]?.code === 201);
  const second = await waitFor(me.log, (m) => m.notifications?.notifications?.[0]?.code === 202);
  for (const [push, code, persistent] of [[first, 201, true], [second, 202, false]]) {
    assert.equal(push.notifications.notifications.length, 1);
    const n = push.notifications.notifications[0];
    assert.equal(n.subject, `s${code}`);
    assert.deepEqual(JSON.parse(n.content), { a: "یک", b: 2 });
    assert.equal(n.sender_id, me.id);
    assert.equal(n.persistent ?? false, persistent);
  }
  const listed = await rest(server, me.session, "GET", "/v2/notification?limit=100");
  assert.deepEqual(listed.body.notifications.map((n) => n.code), [201]);
});
