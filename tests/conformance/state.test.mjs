import { test } from "node:test";
import assert from "node:assert/strict";
import { join } from "node:path";
import { readFileSync } from "node:fs";
import { Client } from "@heroiclabs/nakama-js";
import { makeRuntimeFolder, removeFolder, runServer, serverKey, newDeviceId, sleep, outsideServer } from "./support.mjs";

test("after kill -9 during writes the restarted server loads a valid state", { skip: outsideServer }, async (t) => {
  const { folder, runtime } = makeRuntimeFolder();
  t.after(() => removeFolder(folder));
  const state = join(folder, "state.json");
  const args = ["--runtime.path", runtime, "--state", state];
  const first = await runServer(args);
  let client = new Client(serverKey, "127.0.0.1", String(first.port), false, 5000, false);
  const device = newDeviceId("survivor");
  const session = await client.authenticateDevice(device, true);
  await client.writeStorageObjects(session, [{ collection: "kept", key: "before", value: { n: 0 } }]);

  // Writes keep going while the process is killed; some are cut off mid-way.
  let n = 0;
  const writer = (async () => {
    for (;;) {
      try {
        await client.writeStorageObjects(session, [{ collection: "kept", key: `w${n}`, value: { n } }]);
        n++;
      } catch {
        return;
      }
    }
  })();
  await sleep(300);
  first.child.kill("SIGKILL");
  await writer;
  assert.ok(n > 0, "some writes went through before the kill");
  JSON.parse(readFileSync(state, "utf8"));

  const second = await runServer(args);
  try {
    client = new Client(serverKey, "127.0.0.1", String(second.port), false, 5000, false);
    const account = await client.getAccount(session);  // the token from before the kill
    assert.equal(account.user.id, session.user_id);
    const again = await client.authenticateDevice(device, false);
    assert.deepEqual([again.user_id, again.created], [session.user_id, false]);
    const read = await client.readStorageObjects(session, {
      object_ids: [{ collection: "kept", key: "before", user_id: session.user_id }],
    });
    assert.deepEqual(read.objects[0].value, { n: 0 });
  } finally {
    const exited = new Promise((r) => second.child.once("exit", r));
    second.child.kill("SIGTERM");
    await exited;  // it saves on the way out; the folder goes only after that
  }
});
