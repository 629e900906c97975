// The friend match challenge through the official client: a block made over REST stops a
// challenge, and only the two players of an accepted challenge enter its private queue.
import { test, before, after } from "node:test";
import assert from "node:assert/strict";
import { startServer, newDeviceId, sleep } from "./support.mjs";

let server, client;
const sockets = [];
before(async () => {
  server = await startServer(["--matchmaker.interval_sec", "1"]);
  client = server.client();
});
after(async () => {
  for (const s of sockets) s.disconnect(false);
  await server?.stop();
});

async function player() {
  const session = await client.authenticateDevice(newDeviceId("challenge"), true);
  const socket = client.createSocket(false, false);
  await socket.connect(session, false);
  sockets.push(socket);
  const p = { session, socket, matched: [] };
  socket.onmatchmakermatched = (m) => p.matched.push(m);
  return p;
}

const invite = (who, action, peer, id = null, boardId = null) =>
  client.rpc(who.session, "match3_invite", { action, peerId: peer.session.user_id, id, boardId }).then((r) => r.payload);

const ticket = (who, id) =>
  who.socket.addMatchmaker(
    `+properties.mode:online_match3 +properties.playerCount:2 +properties.queue:private +properties.inviteId:${id}`,
    2, 2, { mode: "online_match3", playerCount: "2", queue: "private", inviteId: id });

async function refusal(promise) {
  try {
    await promise;
  } catch (e) {
    return e;
  }
  throw new Error("the ticket was taken");
}

test("a block on either side refuses the challenge; an accepted one lets its two players meet and no one else", async () => {
  const [a, b, c] = [await player(), await player(), await player()];
  await client.blockFriends(b.session, [a.session.user_id]);
  assert.deepEqual(await invite(a, "create", b, null, 3), { error: "blocked" });
  await client.deleteFriends(b.session, [a.session.user_id]);

  const sent = await invite(a, "create", b, null, 3);
  assert.equal(sent.status, "pending");
  assert.equal(sent.recipient, b.session.user_id);
  // Pending: not yet a queue for anyone.
  const early = await refusal(ticket(a, sent.id));
  assert.equal(early.code, 7);
  assert.equal((await invite(b, "accept", a, sent.id)).status, "accepted");

  const stranger = await refusal(ticket(c, sent.id));
  assert.equal(stranger.code, 7);
  const [ta, tb] = [await ticket(a, sent.id), await ticket(b, sent.id)];
  const end = Date.now() + 8000;
  while ((!a.matched.length || !b.matched.length) && Date.now() < end) await sleep(50);
  assert.equal(a.matched[0]?.ticket, ta.ticket);
  assert.equal(b.matched[0]?.ticket, tb.ticket);
  assert.deepEqual(new Set(a.matched[0].users.map((u) => u.presence.user_id)), new Set([a.session.user_id, b.session.user_id]));
  assert.equal(c.matched.length, 0);
});
