import { test, before, after } from "node:test";
import assert from "node:assert/strict";
import { startServer } from "./support.mjs";
import { closeAll, connectUser, openSocket, waitFor, settled, rejection } from "./social_support.mjs";

let server, client;
before(async () => {
  server = await startServer([], { withGame: false });
  client = server.client();
});
after(async () => {
  closeAll();
  await server.stop();
});

const events = (u) => u.log.filter((m) => m.status_presence_event).map((m) => m.status_presence_event);

test("a socket opened with status greets itself, and its user's other sockets see it come and go", async () => {
  const a = await connectUser(server, client, { status: true });
  const own = await waitFor(a.log, (m) => m.status_presence_event);
  assert.deepEqual(own.status_presence_event.joins, [{ user_id: a.id, session_id: own.status_presence_event.joins[0].session_id, username: a.name, status: "" }]);
  const second = await openSocket(client, a.session, true);
  const seen = await waitFor(a.log, (m) => m.status_presence_event?.joins?.some((p) => p.session_id !== own.status_presence_event.joins[0].session_id));
  assert.equal(seen.status_presence_event.joins[0].user_id, a.id);
  second.socket.disconnect(false);
  await waitFor(a.log, (m) => m.status_presence_event?.leaves);
  a.socket.disconnect(false);
});

test("follow answers one presence per online socket, leaving out oneself and unknown users", async () => {
  const a = await connectUser(server, client, { status: true });
  await openSocket(client, a.session, true);
  const b = await connectUser(server, client);
  const offline = await client.authenticateDevice(`offline-${a.id}`, true);
  const byId = await b.socket.send({ status_follow: { user_ids: [a.id, b.id, offline.user_id, "5a6b7c8d-0000-4000-8000-00000000000f"] } });
  assert.equal(byId.status.presences.length, 2);
  assert.ok(byId.status.presences.every((p) => p.user_id === a.id && p.status === "" && p.username === a.name));
  assert.notEqual(byId.status.presences[0].session_id, byId.status.presences[1].session_id);
  const byName = await b.socket.send({ status_follow: { usernames: [a.name, "no-such-user-name"] } });
  assert.equal(byName.status.presences.length, 2);
  assert.deepEqual((await b.socket.send({ status_follow: { user_ids: [offline.user_id] } })).status, {});
  assert.deepEqual(await rejection(b.socket.send({ status_follow: { user_ids: ["bad"] } })), { code: 3, message: "Invalid user identifier" });
  assert.deepEqual(await rejection(b.socket.send({ status_unfollow: { user_ids: ["bad"] } })), { code: 3, message: "Invalid user identifier" });
  b.socket.disconnect(false);
});

test("an update answers first, then one event with the new status joining and the old leaving", async () => {
  const a = await connectUser(server, client, { status: true });
  const b = await connectUser(server, client);
  await b.socket.send({ status_follow: { user_ids: [a.id] } });
  await a.socket.send({ status_update: { status: "busy" } });
  await waitFor(a.log, (m) => m.status_presence_event?.joins?.[0]?.status === "busy");
  const reply = a.log.findIndex((m) => m.cid !== undefined && Object.keys(m).length === 1);
  const event = a.log.findIndex((m) => m.status_presence_event?.joins?.[0]?.status === "busy");
  assert.ok(reply >= 0 && reply < event, "the event came before the reply");
  const got = (await waitFor(b.log, (m) => m.status_presence_event)).status_presence_event;
  assert.deepEqual(Object.keys(got), ["joins", "leaves"]);
  assert.equal(got.joins[0].status, "busy");
  assert.equal(got.leaves[0].status, "");

  await a.socket.send({ status_update: {} });  // appear offline
  const gone = await waitFor(b.log, (m) => m.status_presence_event && !m.status_presence_event.joins);
  assert.equal(gone.status_presence_event.leaves[0].status, "busy");
  assert.deepEqual((await b.socket.send({ status_follow: { user_ids: [a.id] } })).status, {});

  await a.socket.send({ status_update: { status: "back" } });
  await waitFor(b.log, (m) => m.status_presence_event?.joins?.[0]?.status === "back");
  assert.deepEqual(Object.keys(await b.socket.send({ status_unfollow: { user_ids: [a.id] } })), ["cid"]);
  const before = events(b).length;
  await a.socket.send({ status_update: { status: "later" } });
  await settled(b.log, "status_presence_event");
  assert.equal(events(b).length, before);

  await b.socket.send({ status_follow: { user_ids: [a.id] } });
  a.socket.disconnect(false);
  const left = await waitFor(b.log, (m) => m.status_presence_event?.leaves?.[0]?.status === "later");
  assert.equal(left.status_presence_event.joins, undefined);
  assert.deepEqual(await rejection(b.socket.send({ status_update: { status: "x".repeat(2049) } })),
    { code: 3, message: "Status must be 2048 characters or less" });
  b.socket.disconnect(false);
});
