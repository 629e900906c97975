import { test, before, after } from "node:test";
import assert from "node:assert/strict";
import { createHmac } from "node:crypto";
import { startServer, failure, newDeviceId, sleep } from "./support.mjs";

let server;
before(async () => (server = await startServer()));
after(async () => server.stop());

test("a device authenticates twice as the same user, created then not", async () => {
  const client = server.client();
  const device = newDeviceId();
  const first = await client.authenticateDevice(device, true);
  const second = await client.authenticateDevice(device, true);
  assert.equal(first.created, true);
  assert.equal(second.created, false);
  assert.equal(second.user_id, first.user_id);
  assert.ok(first.expires_at - Date.now() / 1000 > 86400, "tokens live longer than a day");
});

test("a refreshed session keeps its user, and the account is that user's", async () => {
  const client = server.client();
  const session = await client.authenticateDevice(newDeviceId(), true);
  const oldToken = session.token;
  const userId = session.user_id;
  await sleep(1100);  // a new expiry makes a new token
  const refreshed = await client.sessionRefresh(session);
  assert.notEqual(refreshed.token, oldToken);
  assert.equal(refreshed.user_id, userId);
  const account = await client.getAccount(refreshed);
  assert.equal(account.user.id, userId);
  assert.equal(account.devices.length, 1);
});

test("authentication failures answer 401 code 16", async (t) => {
  const rows = [
    ["a wrong server key", async () => server.client("not-the-key").authenticateDevice(newDeviceId(), true)],
    ["a token signed with another key", async () => {
      const client = server.client();
      const session = await client.authenticateDevice(newDeviceId(), true);
      const [head, body] = session.token.split(".");
      const signature = createHmac("sha256", "another-encryption-key").update(`${head}.${body}`).digest("base64url");
      session.token = `${head}.${body}.${signature}`;
      return client.getAccount(session);
    }],
  ];
  for (const [name, call] of rows) {
    await t.test(name, async () => {
      const { status, body } = await failure(call());
      assert.equal(status, 401);
      assert.equal(body.code, 16);
    });
  }
});

test("device ids outside 10-128 bytes and unknown devices are refused", async () => {
  const client = server.client();
  let f = await failure(client.authenticateDevice("123456789", true));
  assert.deepEqual([f.status, f.body.code, f.body.message], [400, 3, "Device ID invalid, must be 10-128 bytes."]);
  f = await failure(client.authenticateDevice(newDeviceId("unknown"), false));
  assert.deepEqual([f.status, f.body.code], [404, 5]);
});
