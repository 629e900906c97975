import { test, before, after } from "node:test";
import assert from "node:assert/strict";
import { startServer } from "./support.mjs";
import { closeAll, connectUser, waitFor, room } from "./social_support.mjs";

let server, client, watcher;
before(async () => {
  server = await startServer([], { withGame: false });
  client = server.client();
  watcher = await connectUser(server, client);
});
after(async () => {
  closeAll();
  await server.stop();
});

// A user in a room and followed by the watcher; `end` closes its socket one way or another.
async function closeAndWatch(end) {
  const u = await connectUser(server, client, { status: true });
  const name = room("close");
  await u.socket.send({ channel_join: { target: name, type: 1 } });
  await watcher.socket.send({ channel_join: { target: name, type: 1 } });
  await watcher.socket.send({ status_follow: { user_ids: [u.id] } });
  const closed = new Promise((resolve) => u.socket.adapter._socket.addEventListener("close", (e) => resolve(e.code)));
  end(u);
  const channel = await waitFor(watcher.log, (m) => m.channel_presence_event?.channel_id === `2...${name}` && m.channel_presence_event.leaves);
  assert.equal(channel.channel_presence_event.leaves[0].user_id, u.id);
  const status = await waitFor(watcher.log, (m) => m.status_presence_event?.leaves?.[0]?.user_id === u.id);
  assert.equal(status.status_presence_event.leaves[0].status, "");
  return closed;
}

test("a clean close sends the channel and status leaves at once", async () => {
  await closeAndWatch((u) => u.socket.disconnect(true));
});

test("an abrupt close sends them too", async () => {
  await closeAndWatch((u) => u.socket.adapter._socket._socket.destroy());
});

test("a malformed envelope closes only its own socket, after the leaves went out", async () => {
  const code = await closeAndWatch((u) =>
    u.socket.adapter._socket.send(JSON.stringify({ channel_message_send: { channel_id: "2...x", content: { a: 1 } } })));
  assert.equal(code, 1005);
  const still = await watcher.socket.send({ ping: {} });
  assert.ok(still.pong !== undefined);
});
