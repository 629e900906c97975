import { test, before, after } from "node:test";
import assert from "node:assert/strict";
import { startServer, failure, outsideProbesOnly, outsideWithGame } from "./support.mjs";
import { closeAll, connectUser, rest, settled, waitFor } from "./social_support.mjs";

// Groups: the server's own rules without the game's modules, as recorded; then the game's group
// functions through the official client on a server with the modules.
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

const tag = () => Math.random().toString(16).slice(2, 10);
const stateOf = async (c, viewer, groupId, user) => {
  for (const state of [undefined, 4]) {
    const list = await c.listGroupUsers(viewer.session, groupId, state, 100);
    const found = (list.group_users ?? []).find((u) => u.user.id === user.id);
    if (found) return found.state;
  }
  return -1;
};
const pushed = async (u, code) =>
  (await settled(u.log, "notifications")).flatMap((n) => n.notifications).filter((n) => n.code === code);

test("create, list, join, add and the rights of each state, as recorded", { skip: outsideWithGame }, async () => {
  const a = await connectUser(server, client);
  const b = await connectUser(server, client);
  const c = await connectUser(server, client);
  const d = await connectUser(server, client);
  const name = `Gr-${tag()}`;
  const made = await client.createGroup(a.session, { name, open: true });
  assert.deepEqual([made.edge_count, made.max_count, made.open, made.lang_tag], [1, 100, true, "en"]);
  assert.deepEqual((await failure(client.createGroup(b.session, { name }))).body, { code: 6, message: "Group name is in use." });
  const lower = await client.createGroup(b.session, { name: name.toLowerCase(), open: false });
  assert.ok(lower.id);
  assert.equal(lower.open, false);
  const listed = await client.listGroups(c.session, name.toUpperCase().slice(0, 5) + "%", undefined, 10);
  assert.ok(listed.groups.length >= 2);
  assert.equal((await client.listGroups(c.session, name)).groups.length, 1);

  assert.equal(await client.joinGroup(b.session, made.id), true);
  assert.equal(await stateOf(client, a, made.id, b), 2);
  // A closed group: a request, and its superadmin is told.
  await client.joinGroup(c.session, lower.id);
  assert.equal(await stateOf(client, b, lower.id, c), 3);
  const asked = (await waitFor(b.log, (m) => m.notifications)).notifications.notifications[0];
  assert.equal(asked.code, -5);
  assert.deepEqual(JSON.parse(asked.content), { group_id: lower.id, username: c.name });

  // A member and an outsider may do nothing.
  for (const who of [b, d]) {
    for (const call of ["kickGroupUsers", "banGroupUsers", "promoteGroupUsers", "demoteGroupUsers", "addGroupUsers"]) {
      const refused = await failure(client[call](who.session, made.id, [c.id]));
      assert.equal(refused.status, 404, call);
      assert.deepEqual(refused.body, { code: 5, message: "Group not found or permission denied." }, call);
    }
    const deleted = await failure(client.deleteGroup(who.session, made.id));
    assert.equal(deleted.status, 400);
    assert.equal(deleted.body.message, "Group not found or you're not allowed to delete.");
  }

  // An admin acting on a superadmin changes nothing; promoting an admin makes a superadmin.
  await client.promoteGroupUsers(a.session, made.id, [b.id]);
  assert.equal(await stateOf(client, a, made.id, b), 1);
  await client.kickGroupUsers(b.session, made.id, [a.id]);
  await client.demoteGroupUsers(b.session, made.id, [a.id]);
  assert.equal(await stateOf(client, a, made.id, a), 0);
  const leave = await failure(client.leaveGroup(a.session, made.id));
  assert.equal(leave.body.message, "Cannot leave group when you are the last superadmin.");
  await client.kickGroupUsers(a.session, made.id, [a.id]);
  assert.equal(await stateOf(client, a, made.id, a), 0);

  // Adding answers a request; the added user is told.
  await client.addGroupUsers(b.session, lower.id, [c.id]);
  assert.equal(await stateOf(client, b, lower.id, c), 2);
  const added = (await waitFor(c.log, (m) => m.notifications)).notifications.notifications[0];
  assert.equal(added.code, -4);
  assert.deepEqual(JSON.parse(added.content), { group_id: lower.id, name: lower.name });

  // A ban of someone outside the group does nothing; of a member it removes, the banned user's
  // join is ignored and its list is empty.
  await client.banGroupUsers(a.session, made.id, [d.id]);
  assert.equal(await stateOf(client, a, made.id, d), -1);
  assert.equal(await client.joinGroup(d.session, made.id), true);
  await client.banGroupUsers(a.session, made.id, [d.id]);
  assert.equal(await stateOf(client, a, made.id, d), 4);
  await client.joinGroup(d.session, made.id);
  assert.equal(await stateOf(client, a, made.id, d), 4);
  assert.deepEqual(await rest(server, d.session, "GET", `/v2/user/${d.id}/group`), { status: 200, body: {} });

  // Deleted: gone from every list, and nobody is told.
  await client.promoteGroupUsers(a.session, made.id, [b.id]);
  a.log.length = b.log.length = 0;
  await client.deleteGroup(a.session, made.id);
  assert.deepEqual(await rest(server, a.session, "GET", `/v2/group/${made.id}/user`), { status: 200, body: {} });
  const left = await rest(server, a.session, "GET", `/v2/group?name=${name}&limit=10`);
  assert.deepEqual(left.body.groups.map((g) => g.id), [lower.id]);
  assert.deepEqual(await pushed(b, -5), []);
  assert.deepEqual((await settled(b.log, "notifications")).length, 0);
});

test("the group channel takes members only and carries the actions' notices", { skip: outsideWithGame }, async () => {
  const a = await connectUser(server, client);
  const b = await connectUser(server, client);
  const outsider = await connectUser(server, client);
  const group = await client.createGroup(a.session, { name: `talk-${tag()}`, open: true });
  const refused = await failure(outsider.socket.joinChat(group.id, 3, true, false));
  assert.equal(refused.error?.message ?? refused.body?.message ?? refused.message, "Group not found: Invalid channel target");
  const history = await rest(server, outsider.session, "GET", `/v2/channel/3.${group.id}..?limit=10`);
  assert.deepEqual([history.status, history.body.message], [400, "Group not found."]);
  const channel = await a.socket.joinChat(group.id, 3, true, false);
  assert.equal(channel.id, `3.${group.id}..`);
  a.log.length = 0;
  await client.joinGroup(b.session, group.id);
  await b.socket.joinChat(group.id, 3, true, false);
  await client.promoteGroupUsers(a.session, group.id, [b.id]);
  await client.demoteGroupUsers(a.session, group.id, [b.id]);
  await client.leaveGroup(b.session, group.id);
  const notices = (await settled(a.log, "channel_message", 300)).map((m) => [m.code, m.sender_id, m.content]);
  assert.deepEqual(notices, [[3, b.id, "{}"], [7, b.id, "{}"], [9, b.id, "{}"], [5, b.id, "{}"]]);
  // Deleted: a present member may still send; joining and history fail.
  await client.deleteGroup(a.session, group.id);
  const ack = await a.socket.writeChatMessage(channel.id, { text: "still here" });
  assert.ok(ack.message_id);
  const rejoin = await failure(a.socket.joinChat(group.id, 3, true, false));
  assert.equal(rejoin.error?.message ?? rejoin.message, "Group not found: Invalid channel target");
  assert.equal((await rest(server, a.session, "GET", `/v2/channel/3.${group.id}..?limit=10`)).status, 400);
});

test("with the game's modules: the paid creation, permissions and a moderator's kick", { skip: outsideProbesOnly && "the outside server runs the probe modules alone" }, async () => {
  const rpc = async (u, id, payload) => (await gameClient.rpc(u.session, id, payload)).payload;
  const owner = await connectUser(game, gameClient);
  const mod = await connectUser(game, gameClient);
  const member = await connectUser(game, gameClient);
  // No free group: the client's own creation is refused and makes nothing.
  const name = `paid-${tag()}`;
  await failure(gameClient.createGroup(owner.session, { name, open: true }));
  assert.equal(((await gameClient.listGroups(owner.session, name)).groups ?? []).length, 0);

  await rpc(owner, "economy_publish_wallet", { requestId: "w1", lastKnownCoinSeq: 0, lastKnownCoinBalance: 0, clientCoinBalance: 600 });
  const created = await rpc(owner, "chat_create_group", { requestId: "g1", name, description: "" });
  assert.deepEqual({ ...created, groupId: 0 }, { success: true, groupId: 0, coinBalance: 100, coinSeq: 2 });
  const again = await rpc(owner, "chat_create_group", { requestId: "g2", name, description: "" });
  assert.deepEqual([again.success, again.error_code], [false, "INSUFFICIENT_COINS"]);
  const groupId = created.groupId;
  await gameClient.joinGroup(mod.session, groupId);
  await gameClient.joinGroup(member.session, groupId);
  assert.deepEqual(await rpc(owner, "chat_assign_moderator", { group_id: groupId, user_id: mod.id }), { success: true });

  const perms = await rpc(mod, "chat_get_group_permissions", { group_id: groupId });
  assert.deepEqual(perms.local, { can_kick: true, can_ban: true });
  assert.deepEqual(perms.roles, { [mod.id]: "moderator" });
  assert.deepEqual(perms.members[member.id], { can_kick: true, can_ban: true });
  assert.deepEqual(perms.members[owner.id], { can_kick: false, can_ban: false });
  assert.deepEqual(await rpc(member, "chat_get_group_permissions", { group_id: "not-a-group" }), { success: false });

  // The moderator's own kick is refused by the server; the moderator call does it.
  assert.equal((await failure(gameClient.kickGroupUsers(mod.session, groupId, [member.id]))).status, 404);
  assert.deepEqual(await rpc(mod, "chat_moderator_kick", { group_id: groupId, user_id: owner.id }), { success: false });
  const profile = await rpc(member, "player_public_profile_get", { user_id: member.id });
  assert.deepEqual(profile.groups, [name]);
  assert.deepEqual(await rpc(mod, "chat_moderator_kick", { group_id: groupId, user_id: member.id }), { success: true });
  await gameClient.joinGroup(member.session, groupId);
  assert.deepEqual(await rpc(mod, "chat_moderator_ban", { group_id: groupId, user_id: member.id }), { success: true });
  const users = await gameClient.listGroupUsers(owner.session, groupId, 4, 100);
  assert.deepEqual(users.group_users.map((u) => u.user.id), [member.id]);
});
