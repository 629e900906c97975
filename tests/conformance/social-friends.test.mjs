import { test, before, after } from "node:test";
import assert from "node:assert/strict";
import { startServer, outsideWithGame } from "./support.mjs";
import { closeAll, connectUser, rest, settled } from "./social_support.mjs";

// The server's own rules, without the game's modules; the game's 103 push on a second server.
let server, client, game, gameClient;
before(async () => {
  server = await startServer([], { withGame: false });
  client = server.client();
  game = await startServer([], { withGame: true });
  gameClient = game.client();
});
after(async () => {
  closeAll();
  await server.stop();
  await game.stop();
});

const stateOf = async (c, u, other) => {
  const list = await c.listFriends(u.session);
  const found = (list.friends ?? []).find((f) => f.user.id === other.id);
  return found ? found.state : -1;
};
const pushedCodes = (u) =>
  u.log.filter((m) => m.notifications && m.cid === undefined).flatMap((m) => m.notifications.notifications.map((x) => x.code));
// The codes pushed to the user: at least `expected` of them are waited for, then late ones may land.
const codes = async (u, expected = 0) => {
  const end = Date.now() + 15000;
  while (pushedCodes(u).length < expected && Date.now() < end) await new Promise((r) => setTimeout(r, 10));
  return (await settled(u.log, "notifications")).flatMap((n) => n.notifications.map((x) => x.code));
};

// An outside server runs the game's modules for every client: their 103 push is not the server's own.
const serversOwn = (list) => (outsideWithGame ? list.filter((c) => c !== 103) : list);

test("invite, accept, repeat, delete and block as recorded, with their pushes", async () => {
  const a = await connectUser(server, client, { status: true });
  const b = await connectUser(server, client, { status: true });
  const step = async (fn, aHoldsB, bHoldsA, toA, toB) => {
    a.log.length = 0;
    b.log.length = 0;
    assert.equal(await fn(), true);
    assert.equal(await stateOf(client, a, b), aHoldsB);
    assert.equal(await stateOf(client, b, a), bHoldsA);
    assert.deepEqual(serversOwn(await codes(a, toA.length)), toA);
    assert.deepEqual(serversOwn(await codes(b, toB.length)), toB);
  };
  await step(() => client.addFriends(a.session, [b.id]), 1, 2, [], [-2]);
  await step(() => client.addFriends(a.session, [b.id]), 1, 2, [], []);
  await step(() => client.addFriends(b.session, [a.id]), 0, 0, [-3], []);
  await step(() => client.addFriends(a.session, [b.id]), 0, 0, [], []);
  await step(() => client.deleteFriends(a.session, [b.id]), -1, -1, [], []);
  await step(() => client.addFriends(a.session, undefined, [b.name]), 1, 2, [], [-2]);
  await step(() => client.deleteFriends(b.session, [a.id]), -1, -1, [], []);
  await step(() => client.addFriends(a.session, [b.id]), 1, 2, [], [-2]);
  await step(() => client.blockFriends(a.session, [b.id]), 3, -1, [], []);
  await step(() => client.addFriends(b.session, [a.id]), 3, -1, [], []);
  await step(() => client.addFriends(a.session, [b.id]), 3, -1, [], [-2]);
  await step(() => client.deleteFriends(a.session, [b.id]), -1, -1, [], []);
});

test("a list parsed: user members, online only while connected, ordered by state, default limit and cursor", async () => {
  const a = await connectUser(server, client);
  const b = await connectUser(server, client, { status: true });
  const gone = await client.authenticateDevice(`friends-gone-${a.id}`, true);
  await client.addFriends(b.session, [a.id]);  // a holds b as 2
  await client.addFriends(a.session, [gone.user_id]);  // a holds gone as 1
  const raw = await rest(server, a.session, "GET", "/v2/friend");
  assert.equal(raw.status, 200);
  assert.deepEqual(raw.body.friends.map((f) => f.state), [1, 2]);
  const [first, second] = raw.body.friends;
  assert.deepEqual(Object.keys(second.user), ["id", "username", "lang_tag", "metadata", "online", "create_time", "update_time"]);
  assert.equal(second.user.online, true);
  assert.equal(first.user.online, undefined);
  assert.match(first.update_time, /^\d{4}-\d\d-\d\dT\d\d:\d\d:\d\dZ$/);
  const parsed = await client.listFriends(a.session, undefined, 1);
  assert.equal(parsed.friends.length, 1);
  assert.ok(parsed.cursor);
  const rest1 = await client.listFriends(a.session, undefined, 1, parsed.cursor);
  assert.equal(rest1.friends[0].user.id, b.id);
  assert.equal(rest1.cursor, undefined);
  assert.equal((await client.listFriends(a.session, 2)).friends.length, 1);
  assert.deepEqual((await rest(server, gone, "GET", "/v2/friend?state=0")).body, {});
});

test("refusals and ignored targets", async () => {
  const a = await connectUser(server, client);
  const cases = [
    ["POST", `/v2/friend?ids=${a.id}`, 400, "Cannot add self as friend."],
    ["POST", `/v2/friend/block?ids=${a.id}`, 400, "Cannot block self."],
    ["POST", "/v2/friend?ids=notauuid", 400, "Invalid user ID 'notauuid'."],
    ["POST", "/v2/friend?usernames=no-such-user-here", 400, "No valid ID or username was provided."],
    ["GET", "/v2/friend?state=4", 400, "Invalid state - state must be between 0 and 3."],
    ["POST", "/v2/friend?ids=5a6b7c8d-0000-4000-8000-00000000000f", 200, null],
    ["DELETE", "/v2/friend?ids=5a6b7c8d-0000-4000-8000-00000000000f", 200, null],
  ];
  for (const [method, path, status, message] of cases) {
    const r = await rest(server, a.session, method, path);
    assert.equal(r.status, status, path);
    if (message) assert.deepEqual(r.body, { code: 3, message }, path);
    else assert.deepEqual(r.body, {}, path);
  }
});

test("a block shuts the direct channel for the blocked user; the blocker may still open it", async () => {
  const a = await connectUser(server, client);
  const b = await connectUser(server, client);
  await client.blockFriends(a.session, [b.id]);
  await assert.rejects(b.socket.joinChat(a.id, 2, false, false), (e) => e.message === "User ID not found: Invalid channel target");
  const channel = await a.socket.joinChat(b.id, 2, false, false);
  assert.ok(channel.id.startsWith("4."));
});

test("with the game's modules an add by id or by name makes the target's socket get the 103 push", async () => {
  const a = await connectUser(game, gameClient);
  const b = await connectUser(game, gameClient);
  const c = await connectUser(game, gameClient);
  await gameClient.addFriends(a.session, [b.id]);
  assert.deepEqual(await codes(b, 2), [-2, 103]);
  await gameClient.addFriends(a.session, undefined, [c.name]);
  assert.deepEqual(await codes(c, 2), [-2, 103]);
  b.log.length = 0;
  a.log.length = 0;
  await gameClient.addFriends(b.session, [a.id]);  // an accept: no 103
  assert.deepEqual(await codes(a, 1), [-3]);
  assert.deepEqual(await codes(b), []);
});

test("a module's nk.friends_list pages 150 relations with its cursor", async () => {
  const a = await connectUser(server, client);
  for (let i = 0; i < 150; i++) {
    const other = await client.authenticateDevice(`friends-many-${a.id}-${i}`, true);
    await client.addFriends(other, [a.id]);
  }
  const reply = await client.rpc(a.session, "friends_probe_page", { user_id: a.id });
  assert.deepEqual(reply.payload, { seen: 150, pages: 2 });
});
