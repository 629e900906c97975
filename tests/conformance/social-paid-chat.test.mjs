import { test, before, after } from "node:test";
import assert from "node:assert/strict";
import { startServer } from "./support.mjs";
import { closeAll, connectUser, waitFor, rejection, dmId, room } from "./social_support.mjs";

// The runtime's channel functions, and with the game's modules the refused free send.
let server, client, a, b;
before(async () => {
  server = await startServer([], { withGame: true });
  client = server.client();
  a = await connectUser(server, client);
  b = await connectUser(server, client);
});
after(async () => {
  closeAll();
  await server.stop();
});

const call = async (u, id, input) => {
  const payload = (await client.rpc(u.session, id, input)).payload;
  return typeof payload === "string" ? JSON.parse(payload) : payload;
};

test("a module's channel_message_send reaches a joined client with the ack's id; stream_user_list lists the joined", async () => {
  const channel = dmId(a.id, b.id);
  await a.socket.send({ channel_join: { target: b.id, type: 2, persistence: true, hidden: false } });
  await b.socket.send({ channel_join: { target: a.id, type: 2, persistence: true, hidden: false } });
  const [one, two] = a.id < b.id ? [a.id, b.id] : [b.id, a.id];
  const stream = await call(a, "conformance_direct_stream", { peer: b.id, one, two });
  assert.equal(stream.channel_id, channel);
  assert.deepEqual(stream.users.sort(), [a.id, b.id].sort());
  const ack = await call(a, "conformance_channel_send", { channel_id: channel, text: "از ماژول" });
  // A real server's Lua runtime names the ack's members in camel case.
  assert.ok(ack.messageId);
  assert.equal(ack.channelId, channel);
  assert.equal(ack.persistent, true);
  const pushed = await waitFor(b.log, (m) => m.channel_message?.message_id === ack.messageId);
  assert.equal(pushed.channel_message.persistent, true);
  assert.equal(pushed.channel_message.sender_id, a.id);
});

test("a client's own send into a direct channel gets an error with code 7 and the socket still answers a ping", async () => {
  const channel = dmId(a.id, b.id);
  const refused = await rejection(a.socket.send({ channel_message_send: { channel_id: channel, content: { text: "free" } } }));
  assert.equal(refused.code, 7);
  await a.socket.send({ ping: {} });
  const name = room("paid");
  await a.socket.send({ channel_join: { target: name, type: 1, persistence: false, hidden: false } });
  const said = await a.socket.send({ channel_message_send: { channel_id: `2...${name}`, content: { text: "hi" } } });
  assert.ok(said.channel_message_ack.message_id);
});
