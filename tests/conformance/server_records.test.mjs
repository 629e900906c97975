// The records the server keeps: a client can neither create, overwrite nor delete them through the
// storage API, while the modules' own writes go on; the player's other records stay writable.
import { test, before, after } from "node:test";
import assert from "node:assert/strict";
import { startServer, failure, newDeviceId } from "./support.mjs";

let server, client;
before(async () => {
  server = await startServer();
  client = server.client();
});
after(async () => server.stop());

const stream = "ab".repeat(16);
const operator = (collection, key) => (s) =>
  client.rpc(s, "conformance_operator_write", { collection, key, value: { by: "operator" } });

// Each server-kept record, with the way the server itself writes it.
const records = [
  ["PlayerData", "json_profile_v3", (s) => client.rpc(s, "profile_cloud_save", { profile: { launchCount: 2 } })],
  ["PlayerAnalytics", "story_events", (s) => client.rpc(s, "analytics_track_event", { event: "story_shared" })],
  [
    "PlayerTelemetryBatches",
    `${stream}:1`,
    (s) => client.rpc(s, "player_analytics_batch_v1", { streamId: stream, sequence: 1, events: [{ name: "opened" }] }),
  ],
  [
    "economy_requests",
    "forged-request-1",
    (s) =>
      client.rpc(s, "economy_publish_wallet", {
        requestId: "forged-request-1",
        clientCoinBalance: 5,
        lastKnownCoinBalance: 0,
        lastKnownCoinSeq: 0,
      }),
  ],
  ["player_access", "restriction", operator("player_access", "restriction")],
  ["player_messages", "inbox", operator("player_messages", "inbox")],
  ["economy", "config", operator("economy", "config")],
  ["shop", "products", operator("shop", "products")],
];

const stored = async (s, collection, key) =>
  (await client.rpc(s, "conformance_operator_read", { collection, key })).payload.value;

async function refused(promise) {
  const f = await failure(promise);
  assert.equal(f.status, 403, JSON.stringify(f));
  assert.equal(f.body.code, 7);
  assert.match(f.body.message, /permission denied/);
}

for (const [collection, key, serverWrite] of records) {
  test(`a client neither creates nor deletes ${collection}/${key}; the server still writes it`, async () => {
    const s = await client.authenticateDevice(newDeviceId("records"), true);
    const forged = { collection, key, value: { forged: 424242 }, permission_read: 1, permission_write: 0 };
    await refused(client.writeStorageObjects(s, [forged]));
    assert.equal(await stored(s, collection, key), undefined);

    await serverWrite(s);
    const written = await stored(s, collection, key);
    assert.ok(written, "the server's own write is stored");
    assert.notEqual(written.forged, 424242);

    await refused(client.writeStorageObjects(s, [forged]));
    await refused(client.deleteStorageObjects(s, { object_ids: [{ collection, key }] }));
    assert.deepEqual(await stored(s, collection, key), written);
  });
}

test("one server-kept record refuses the whole write; the player's own records stay writable", async () => {
  const s = await client.authenticateDevice(newDeviceId("records"), true);
  const own = { collection: "PlayerData", key: "profile", value: { launchCount: 1 } };
  await refused(
    client.writeStorageObjects(s, [own, { collection: "PlayerAnalytics", key: "story_events", value: { eventCount: 1 } }]),
  );
  assert.equal(await stored(s, "PlayerData", "profile"), undefined);

  const acks = await client.writeStorageObjects(s, [own, { collection: "conformance", key: "mine", value: { n: 1 } }]);
  assert.deepEqual(acks.acks.map((a) => a.key), ["profile", "mine"]);
  await client.deleteStorageObjects(s, {
    object_ids: [
      { collection: "PlayerData", key: "profile" },
      { collection: "conformance", key: "mine" },
    ],
  });
  assert.equal(await stored(s, "PlayerData", "profile"), undefined);
});
