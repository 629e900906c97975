// Every server function of the game's modules, called over REST with a valid payload, in the
// order a new player's first session calls them; each reply's shape is checked.
import { test, before, after } from "node:test";
import assert from "node:assert/strict";
import { readdirSync, readFileSync } from "node:fs";
import { join, dirname } from "node:path";
import { fileURLToPath } from "node:url";
import { startServer, newDeviceId } from "./support.mjs";

const uuid = /^[0-9a-f]{8}-[0-9a-f]{4}-[0-9a-f]{4}-[0-9a-f]{4}-[0-9a-f]{12}$/;
const season = (board) => new RegExp(`^${board}_s\\d{4}_(spring|summer|autumn|winter)$`);

const profile = {
  launchCount: 3,
  State: { LastMatch3LevelWon: 12 },
  IntVariables: { PlayerAge: 30, PlayerAvatarId: 2, HighestHomeDesignLevel: 4, TotalSessionCount: 3 },
  StringVariables: { PlayerDisplayName: "نیما", InstagramPageName: "nima" },
};

// [function, payload, check(reply)]; the calls run in this order against one new account.
const groupName = `  Friends ${process.pid}-${Date.now()} `;
const calls = [
  ["game_access_check", {}, (r) => assert.deepEqual(r, { success: true, allowed: true, blocked: false })],
  ["player_message_check", {}, (r) => {
    assert.equal(r.success, true);
    assert.ok(Array.isArray(r.messages));
  }],
  ["economy_get_wallet", {}, (r) => assert.deepEqual(r, { success: true, coinBalance: 0, coinSeq: 0 })],
  ["economy_get_config", {}, (r) => {
    assert.deepEqual([r.success, r.coinBalance, r.coinSeq], [true, 0, 0]);
    for (const name of ["privateMessageCost", "groupCreationCost", "groupMessageCost"])
      assert.equal(typeof r.config[name], "number", name);
    assert.equal(typeof r.config.avatarChangePrices, "object");
  }],
  ["economy_publish_wallet",
    { requestId: "r1", lastKnownCoinSeq: 0, lastKnownCoinBalance: 0, clientCoinBalance: 1000 },
    (r) => assert.deepEqual(r, { success: true, applied: 1000, stale: false, coinBalance: 1000, coinSeq: 1 })],
  ["economy_publish_wallet",  // the same request again: the first answer, nothing changed
    { requestId: "r1", lastKnownCoinSeq: 0, lastKnownCoinBalance: 0, clientCoinBalance: 1000 },
    (r) => assert.deepEqual(r, { success: true, applied: 1000, stale: false, coinBalance: 1000, coinSeq: 1 })],
  ["chat_send_message",  // a channel that is no direct channel of the caller: refused before any charge
    { requestId: "m1", channelKind: "direct", channelId: "someone", content: { text: "سلام" } },
    (r) => assert.deepEqual(r, { success: false, error: "invalid payload" })],
  // Group names are one namespace for the whole server: a kept database has this run's name once.
  ["chat_create_group", { requestId: "g1", name: groupName }, (r) => {
    assert.match(r.groupId, uuid);
    assert.deepEqual({ ...r, groupId: 0 }, { success: true, groupId: 0, coinBalance: 500, coinSeq: 2 });
    groupId = r.groupId;
  }],
  ["chat_get_group_permissions", () => ({ group_id: groupId }), (r, self) => assert.deepEqual(r, {
    success: true, local: { can_kick: true, can_ban: true }, roles: {},
    members: { [self.user_id]: { can_kick: false, can_ban: false } },
  })],
  // The peer is in no group of the caller: each moderator call refuses.
  ...["chat_assign_moderator", "chat_remove_moderator", "chat_moderator_kick", "chat_moderator_ban"].map((id) =>
    [id, () => ({ group_id: groupId, user_id: peer.user_id }), (r) => assert.deepEqual(r, { success: false })]),
  ["profile_apply_edit",
    { requestId: "e1", displayName: " نیما ", instagram: "@nima", age: 30, avatarId: 2 },
    (r) => assert.deepEqual(r, { success: true, avatarChangeCount: 1, coinBalance: 500, coinSeq: 2 })],
  ["profile_cloud_save", { profile }, (r) => assert.deepEqual(r, { success: true })],
  ["leaderboard_sync", { leaderboard_id: "global_leaderboard" }, (r) => {
    assert.deepEqual([r.success, typeof r.score], [true, "number"]);
    assert.ok(r.score > 0 && Number.isInteger(r.rank) && r.rank >= 1, JSON.stringify(r));
  }],
  ["leaderboard_multiplayer_info", {}, (r) => {
    assert.deepEqual(Object.keys(r).sort(), ["globalId", "seasonId"]);
    assert.equal(r.globalId, "multiplayer_leaderboard");
    assert.match(r.seasonId, season("multiplayer_leaderboard"));
  }],
  ["player_public_profile_get", (self) => ({ user_id: self.user_id }), (r, self) => {
    assert.ok(r.score > 0 && r.rank >= 1 && r.last_seen_unix > 1.6e9, JSON.stringify(r));
    assert.deepEqual({ ...r, score: 0, rank: 0, last_seen_unix: 0 }, {
      success: true, groups: [groupName], user_id: self.user_id, username: self.username, display_name: "نیما",
      instagram: "nima", age: 30, match3_level: 12, avatar_id: 2, score: 0, rank: 0, last_seen_unix: 0,
    });
  }],
  ["online_visual_boards", {}, (r) => {
    assert.deepEqual([r.version, typeof r.configId, r.boards.length], [1, "string", 7]);
    assert.deepEqual(r.boards.map((b) => b.displayNumber), [1, 2, 3, 4, 5, 6, 7]);
    for (const b of r.boards)
      assert.deepEqual(Object.keys(b).sort(), ["background", "boardId", "description", "displayNumber", "enabled", "name"]);
  }],
  ["online_match3_entry_status", {}, (r) => {
    assert.deepEqual([r.success, r.canEnter, r.coinCost, r.gemCost], [true, true, 0, 0]);
    assert.ok(Number.isInteger(r.windowEndsAt) && r.windowEndsAt > r.serverTime, JSON.stringify(r));
  }],
  ...[1, 2].map(() => ["online_match3_pay_entry",  // the second payment for the match answers the first
    (self) => ({ settlementId: `m1.nakama:${self.user_id}:entry`, matchId: "m1.nakama", maxGemCost: 0 }),
    (r) => assert.deepEqual(r, {
      success: true, coinDelta: 0, gemDelta: 0, coinBalance: 500, coinSeq: 2, gemBalance: 0, onlineEntryRevision: 0,
    })]),
  ["online_match3_settle",
    (self) => ({ settlementId: `m1.nakama:${self.user_id}:win`, matchId: "m1.nakama", outcome: "win" }),
    (r) => assert.deepEqual([r.success, r.error_code], [false, "MATCH_NOT_FINISHED"])],
  ["match3_resume", {}, (r) => assert.deepEqual(r, {})],
  ["match3_create", { playerCount: 2, fillBots: true, targetScore: null }, (r) => {
    assert.deepEqual(Object.keys(r).sort(), ["arenaDisplayName", "arenaDisplayNumber", "arenaId", "levelId", "matchId"]);
    assert.match(r.matchId, /^[0-9a-f-]{36}\./);
  }],
  ["match3_resume", {}, (r) => assert.equal(typeof r.matchId, "string")],
  ["match3_invite", () => ({ action: "status", peerId: peer.user_id, id: null, boardId: null }),
    (r) => assert.deepEqual(r, { status: "none" })],
  ["match3_invite", () => ({ action: "create", peerId: peer.user_id, id: null, boardId: 3 }), (r) => {
    assert.match(r.id, uuid);
    assert.deepEqual(r, { id: r.id, status: "pending", recipient: peer.user_id, boardId: 3 });
  }],
  ["chat_list_conversations", {}, (r) => assert.deepEqual(r, { success: true, conversations: [] })],
  ["chat_upsert_conversation",
    () => ({ peer_id: peer.user_id, conversation_type: "dm", channel_id: null, last_activity_unix: 1798000000,
      last_message_id: "m1", last_message_preview: "سلام" }),
    (r) => assert.deepEqual(r, { success: true })],
  ["chat_list_conversations", {}, (r) => {
    assert.equal(r.success, true);
    assert.equal(r.conversations.length, 1);
    assert.deepEqual(r.conversations[0], {
      channel_id: "", conversation_type: "dm", peer_id: peer.user_id, last_activity_unix: 1798000000,
      last_read_message_id: "", last_read_create_time_unix: 0, last_message_id: "m1", last_message_preview: "سلام",
      muted: false, pinned: false, archived: false,
    });
  }],
  ["chat_mark_read",
    () => ({ peer_id: peer.user_id, conversation_type: "dm", channel_id: null, message_id: "m1", create_time_unix: 1798000000 }),
    (r) => assert.deepEqual(r, { success: true })],
  ["chat_get_peer_read_state", () => ({ peer_id: peer.user_id }),
    (r) => assert.deepEqual(r, { success: true, last_read_message_id: "", last_read_create_time_unix: 0 })],
  ["analytics_track_event", { event: "story_shared" },
    (r) => assert.deepEqual(r, { success: true, eventCount: 1, storySharedCount: 1 })],
  ["player_analytics_batch_v1",
    { streamId: "0123456789abcdef0123456789abcdef", sequence: 1, events: [{ name: "level_start", level: 12 }] },
    (r) => assert.deepEqual(r, { success: true })],
  ["player_analytics_batch_v1",  // sent again
    { streamId: "0123456789abcdef0123456789abcdef", sequence: 1, events: [{ name: "level_start", level: 12 }] },
    (r) => assert.deepEqual(r, { success: true, duplicate: true })],
];

let server, client, session, peer, groupId;
before(async () => {
  server = await startServer();
  client = server.client();
  session = await client.authenticateDevice(newDeviceId("functions"), true);
  peer = await client.authenticateDevice(newDeviceId("functions-peer"), true);
});
after(async () => server.stop());

test("every server function answers a valid call", async (t) => {
  for (const [id, payload, check] of calls) {
    await t.test(id, async () => {
      const body = typeof payload === "function" ? payload(session) : payload;
      const reply = await client.rpc(session, id, body);
      check(reply.payload, session);
    });
  }
});

test("the matrix covers every function the modules register", () => {
  const folder = join(dirname(fileURLToPath(import.meta.url)), "..", "..", "server");
  const registered = readdirSync(folder).filter((f) => f.endsWith(".lua"))
    .flatMap((f) => [...readFileSync(join(folder, f), "utf8").matchAll(/register_rpc\(\s*\w+\s*,\s*"([^"]+)"\)/g)])
    .map((m) => m[1]);
  assert.deepEqual([...new Set(calls.map((c) => c[0]))].sort(), registered.sort());
});
