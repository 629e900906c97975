import { test, before, after } from "node:test";
import assert from "node:assert/strict";
import { startServer } from "./support.mjs";
import { closeAll, connectUser, waitFor, settled, rejection, dmId, room } from "./social_support.mjs";

let server, client, a, b, c;
before(async () => {
  server = await startServer([], { withGame: false });
  client = server.client();
  a = await connectUser(server, client);
  b = await connectUser(server, client);
  c = await connectUser(server, client);
});
after(async () => {
  closeAll();
  await server.stop();
});

const join = (u, target, type = 1, persistence = true, hidden = false) =>
  u.socket.send({ channel_join: { target, type, persistence, hidden } });
const sessionOf = (reply) => reply.channel.self.session_id;

test("room joins: the reply lists the others, every member gets the join, a hidden member appears nowhere", async () => {
  const name = room("join");
  const first = await join(a, name);
  assert.deepEqual(first.channel, {
    id: `2...${name}`, self: { user_id: a.id, session_id: sessionOf(first), username: a.name, persistence: true },
    room_name: name,
  });
  const aJoin = await waitFor(a.log, (m) => m.channel_presence_event?.channel_id === `2...${name}`);
  assert.deepEqual(aJoin.channel_presence_event.joins, [first.channel.self]);

  const second = await join(b, name, 1, false);
  assert.deepEqual(second.channel.presences, [first.channel.self]);
  assert.deepEqual(second.channel.self, { user_id: b.id, session_id: sessionOf(second), username: b.name });
  await waitFor(a.log, (m) => m.channel_presence_event?.joins?.[0]?.user_id === b.id);
  await waitFor(b.log, (m) => m.channel_presence_event?.joins?.[0]?.user_id === b.id);

  const hidden = await join(c, name, 1, true, true);
  assert.deepEqual(hidden.channel.presences.map((p) => p.user_id).sort(), [a.id, b.id].sort());
  assert.equal(hidden.channel.self.hidden, undefined);
  const later = await join(a, name);  // a re-join: answered again, nothing sent, flags kept
  assert.deepEqual(later.channel.presences.map((p) => p.user_id).sort(), [a.id, b.id].sort());
  for (const u of [a, b, c]) {
    const events = (await settled(u.log, "channel_presence_event")).filter((e) => e.channel_id === `2...${name}`);
    assert.ok(events.every((e) => !e.joins?.some((p) => p.user_id === c.id)), "the hidden member was announced");
    assert.ok(events.every((e) => !(e.joins && e.leaves)), "an event mixed joins and leaves");
    assert.equal(events.filter((e) => e.joins?.some((p) => p.user_id === a.id)).length, u === a ? 1 : 0);
  }
  const said = await c.socket.send({ channel_message_send: { channel_id: `2...${name}`, content: { text: "hi" } } });
  assert.ok(said.channel_message_ack.message_id);
  await waitFor(a.log, (m) => m.channel_message?.sender_id === c.id);
});

test("join refusals carry the server's texts", async () => {
  const cases = [
    [{ target: "r", type: 4 }, 3, "Invalid channel type"],
    [{ target: "", type: 1 }, 3, "Invalid channel target"],
    [{}, 3, "Invalid channel target"],
    [{ target: "x".repeat(65), type: 1 }, 3, "Channel name is required and must be 1-64 chars: Invalid channel target"],
    [{ target: "not-a-user", type: 2 }, 3, "Invalid user ID in direct message join: Invalid channel target"],
    [{ target: "5a6b7c8d-0000-4000-8000-000000000001", type: 2 }, 3, "User ID not found: Invalid channel target"],
    [{ target: "5a6b7c8d-0000-4000-8000-000000000002", type: 3 }, 3, "Group not found: Invalid channel target"],
  ];
  for (const [body, code, message] of cases)
    assert.deepEqual(await rejection(a.socket.send({ channel_join: body })), { code, message }, JSON.stringify(body));
  const typeZero = await a.socket.send({ channel_join: { target: "zero-room", type: 0 } });
  assert.equal(typeZero.channel.id, "2...zero-room");
});

test("a direct join to an absent user sends the wants-to-chat notification, the joiner's event first", async () => {
  const reply = await join(a, b.id, 2);
  const id = dmId(a.id, b.id);
  const [one, two] = [a.id, b.id].sort();
  assert.equal(reply.channel.id, id);
  assert.equal(reply.channel.user_id_one, one);
  assert.equal(reply.channel.user_id_two, two);
  assert.equal(reply.channel.room_name, undefined);
  const note = (await waitFor(b.log, (m) => m.notifications)).notifications.notifications;
  assert.equal(note.length, 1);
  assert.equal(note[0].subject, `${a.name} wants to chat`);
  assert.deepEqual(JSON.parse(note[0].content), { username: a.name });
  assert.equal(note[0].code, -1);
  assert.equal(note[0].sender_id, a.id);
  assert.equal(note[0].persistent, true);
  const event = a.log.findIndex((m) => m.channel_presence_event?.channel_id === id);
  const answer = a.log.findIndex((m) => m.channel?.id === id);
  assert.ok(event >= 0 && event < answer, "the joiner's event came after the reply");

  // The other user present: no notification, and the reply lists them.
  const back = await join(b, a.id, 2);
  assert.deepEqual(back.channel.presences.map((p) => p.user_id), [a.id]);
  await settled(a.log, "notifications");
  assert.equal(a.log.filter((m) => m.notifications).length, 0);

  const self = await join(c, c.id, 2);
  assert.equal(self.channel.id, `4.${c.id}.${c.id}.`);
});

test("messages: the sender's push comes before the ack, which has no sender or content", async () => {
  const name = room("send");
  const id = `2...${name}`;
  await join(a, name);
  await join(b, name, 1, false);
  const ack = await a.socket.send({ channel_message_send: { channel_id: id, content: { text: "سلام" } } });
  const push = a.log.findIndex((m) => m.channel_message?.message_id === ack.channel_message_ack.message_id);
  const answer = a.log.findIndex((m) => m.channel_message_ack);
  assert.ok(push >= 0 && push < answer);
  const m = a.log[push].channel_message;
  assert.deepEqual(Object.keys(m).sort(), ["channel_id", "code", "content", "create_time", "message_id", "persistent",
    "room_name", "sender_id", "update_time", "username"]);
  assert.equal(m.content, '{"text":"سلام"}');
  assert.equal(m.code, 0);
  assert.match(m.create_time, /^\d{4}-\d\d-\d\dT\d\d:\d\d:\d\dZ$/);
  assert.deepEqual(ack.channel_message_ack, {
    channel_id: id, message_id: m.message_id, code: 0, username: a.name, create_time: m.create_time,
    update_time: m.update_time, persistent: true, room_name: name,
  });
  await waitFor(b.log, (x) => x.channel_message?.message_id === m.message_id);
  const unkept = await b.socket.send({ channel_message_send: { channel_id: id, content: {} } });
  assert.equal(unkept.channel_message_ack.persistent, false);

  // The official client stringifies content; raw strings go through its adapter to reach the checks.
  const raw = (content) => rejection(a.socket.send({ channel_message_send: { channel_id: id, content: JSON.parse(content) } }));
  for (const content of ['"hello"', "[1,2]", "123", "null"])
    assert.deepEqual(await raw(content), { code: 3, message: "Message content must be a valid JSON object" }, content);
  assert.deepEqual(await rejection(c.socket.send({ channel_message_send: { channel_id: id, content: {} } })),
    { code: 3, message: "Must join channel before sending messages" });
  assert.deepEqual(await rejection(a.socket.send({ channel_message_send: { channel_id: "garbage", content: {} } })),
    { code: 3, message: "Invalid channel identifier" });
});

test("update and remove: only by the sender, pushed with codes 1 and 2", async () => {
  const name = room("edit");
  const id = `2...${name}`;
  await join(a, name);
  await join(b, name);
  const sent = (await a.socket.send({ channel_message_send: { channel_id: id, content: { n: 1 } } })).channel_message_ack;
  const other = await rejection(b.socket.send({ channel_message_update: { channel_id: id, message_id: sent.message_id, content: { n: 2 } } }));
  assert.deepEqual(other, { code: 3, message: "Could not find message to update in channel history" });
  assert.deepEqual(await rejection(a.socket.send({ channel_message_update: { channel_id: id, message_id: "x", content: {} } })),
    { code: 3, message: "Invalid message identifier" });

  const updated = (await a.socket.send({ channel_message_update: { channel_id: id, message_id: sent.message_id, content: { n: 2 } } })).channel_message_ack;
  assert.equal(updated.code, 1);
  assert.equal(updated.create_time, updated.update_time);
  const push = (await waitFor(b.log, (m) => m.channel_message?.code === 1)).channel_message;
  assert.equal(push.content, '{"n":2}');
  assert.equal(push.create_time, sent.create_time);

  const removed = (await a.socket.send({ channel_message_remove: { channel_id: id, message_id: sent.message_id } })).channel_message_ack;
  assert.equal(removed.code, 2);
  const gone = (await waitFor(b.log, (m) => m.channel_message?.code === 2)).channel_message;
  assert.equal(gone.content, "{}");
  assert.equal(gone.create_time, sent.create_time);
  assert.deepEqual(await rejection(a.socket.send({ channel_message_remove: { channel_id: id, message_id: sent.message_id } })),
    { code: 3, message: "Could not find message to remove in channel history" });
});

test("leave: an empty reply, a leave for the others and none for the leaver", async () => {
  const name = room("leave");
  const id = `2...${name}`;
  await join(a, name);
  await join(b, name);
  const reply = await b.socket.send({ channel_leave: { channel_id: id } });
  assert.deepEqual(Object.keys(reply), ["cid"]);
  const left = (await waitFor(a.log, (m) => m.channel_presence_event?.leaves)).channel_presence_event;
  assert.deepEqual(left.leaves.map((p) => p.user_id), [b.id]);
  assert.equal(left.room_name, name);
  const events = (await settled(b.log, "channel_presence_event")).filter((e) => e.channel_id === id && e.leaves);
  assert.equal(events.length, 0);
  assert.deepEqual(Object.keys(await b.socket.send({ channel_leave: { channel_id: id } })), ["cid"]);
  assert.deepEqual(await rejection(b.socket.send({ channel_message_send: { channel_id: id, content: {} } })),
    { code: 3, message: "Must join channel before sending messages" });
});
