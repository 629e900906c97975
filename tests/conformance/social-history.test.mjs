import { test, before, after } from "node:test";
import assert from "node:assert/strict";
import { startServer, outsideWithGame } from "./support.mjs";
import { closeAll, connectUser, rest, dmId, room } from "./social_support.mjs";

let server, client, a, b, c, name, id, sent;
before(async () => {
  server = await startServer([], { withGame: false });
  client = server.client();
  a = await connectUser(server, client);
  b = await connectUser(server, client);
  c = await connectUser(server, client);
  name = room("history");
  id = `2...${name}`;
  await a.socket.send({ channel_join: { target: name, type: 1, persistence: true } });
  await b.socket.send({ channel_join: { target: name, type: 1, persistence: false } });
  sent = [];
  for (const content of [{ text: "سلام", a: 1 }, { n: 2 }, { n: 3 }, { n: 4 }])
    sent.push((await a.socket.send({ channel_message_send: { channel_id: id, content } })).channel_message_ack);
  await b.socket.send({ channel_message_send: { channel_id: id, content: { unkept: true } } });
  await a.socket.send({ channel_message_update: { channel_id: id, message_id: sent[1].message_id, content: { n: 22 } } });
  await a.socket.send({ channel_message_remove: { channel_id: id, message_id: sent[2].message_id } });
});
after(async () => {
  closeAll();
  await server.stop();
});

const history = (u, channel, query = "") => rest(server, u.session, "GET", `/v2/channel/${encodeURIComponent(channel)}${query}`);
// Same-second messages are ordered by id, so the expected order is by (time, id).
const kept = () => [sent[0], { ...sent[1] }, sent[3]].sort((x, y) =>
  x.create_time === y.create_time ? (x.message_id < y.message_id ? -1 : 1) : x.create_time < y.create_time ? -1 : 1);

test("a page holds stored messages only: edits read as code 0 with the new content, removals and unkept ones are gone", async () => {
  const { status, body } = await history(a, id, "?limit=10&forward=true");
  assert.equal(status, 200);
  assert.deepEqual(body.messages.map((m) => m.message_id), kept().map((m) => m.message_id));
  assert.equal(body.next_cursor, undefined);
  assert.ok(body.cacheable_cursor);
  const edited = body.messages.find((m) => m.message_id === sent[1].message_id);
  assert.equal(edited.code, 0);
  assert.deepEqual(JSON.parse(edited.content), { n: 22 });
  const first = body.messages.find((m) => m.message_id === sent[0].message_id);
  assert.deepEqual(JSON.parse(first.content), { text: "سلام", a: 1 });
  assert.equal(first.content, '{"a": 1, "text": "سلام"}');  // the database's spacing and key order
  assert.equal(first.sender_id, a.id);
  assert.equal(first.room_name, name);
  assert.equal(first.persistent, true);
});

test("limits, direction and cursors", async () => {
  const one = await history(a, id);
  assert.equal(one.body.messages.length, 1);  // the default limit
  assert.equal(one.body.messages[0].message_id, kept()[0].message_id);  // oldest first by default
  const back = await history(a, id, "?limit=1&forward=false");
  assert.equal(back.body.messages[0].message_id, kept()[2].message_id);

  const page1 = await history(a, id, "?limit=2&forward=true");
  assert.ok(page1.body.next_cursor);
  const page2 = await history(a, id, `?limit=2&forward=true&cursor=${encodeURIComponent(page1.body.next_cursor)}`);
  assert.deepEqual([...page1.body.messages, ...page2.body.messages].map((m) => m.message_id), kept().map((m) => m.message_id));
  assert.equal(page2.body.next_cursor, undefined);
  assert.ok(page2.body.prev_cursor);

  for (const limit of ["0", "101"])
    assert.deepEqual(await history(a, id, `?limit=${limit}`),
      { status: 400, body: { code: 3, message: "Invalid limit - limit must be between 1 and 100." } });
  assert.deepEqual(await history(a, id, "?limit=2&cursor=not-a-cursor"),
    { status: 400, body: { code: 3, message: "Cursor is invalid or expired." } });
});

// The server checks membership for groups only: a third user reads a direct channel's history too.
// A client's own direct send is refused by the game's chat module, so with it loaded this case skips.
test("unknown rooms read as empty, direct channels read for anyone, bad ids are refused", { skip: outsideWithGame }, async () => {
  assert.deepEqual(await history(a, `2...${room("none")}`, "?limit=10"), { status: 200, body: {} });
  await a.socket.send({ channel_join: { target: b.id, type: 2, persistence: true } });
  const dm = dmId(a.id, b.id);
  await a.socket.send({ channel_message_send: { channel_id: dm, content: { hi: 1 } } });
  const mine = await history(b, dm, "?limit=10");
  assert.equal(mine.body.messages.length, 1);
  assert.equal(mine.body.messages[0].user_id_one, [a.id, b.id].sort()[0]);
  const third = await history(c, dm, "?limit=10");
  assert.deepEqual(third.body.messages.map((m) => m.message_id), mine.body.messages.map((m) => m.message_id));
  assert.deepEqual(await history(a, "garbage", "?limit=10"), { status: 400, body: { code: 3, message: "Invalid channel ID." } });
});
