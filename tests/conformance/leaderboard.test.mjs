import { test, before, after } from "node:test";
import assert from "node:assert/strict";
import { startServer, failure, newDeviceId, runId } from "./support.mjs";

// Boards of this run: a server that kept its database still has the records of earlier runs.
const open = `conformance_open_${runId}`;
const authoritative = `conformance_authoritative_${runId}`;

let server, client, session;
before(async () => {
  server = await startServer();
  client = server.client();
  session = await client.authenticateDevice(newDeviceId(), true);
  await client.rpc(session, "conformance_board", { id: open, authoritative: false });
  await client.rpc(session, "conformance_board", { id: authoritative, authoritative: true });
});
after(async () => server.stop());

test("a score on the open board lists as one record at rank 1", async () => {
  const written = await client.writeLeaderboardRecord(session, open, { score: 100 });
  assert.deepEqual([written.score, written.rank, written.owner_id], [100, 1, session.user_id]);
  const list = await client.listLeaderboardRecords(session, open);
  assert.equal(list.records.length, 1);
  const r = list.records[0];
  assert.deepEqual([r.owner_id, r.rank, r.score], [session.user_id, 1, 100]);
  const around = await client.listLeaderboardRecordsAroundOwner(session, open, session.user_id, 5);
  assert.deepEqual(around.records.map((x) => x.owner_id), [session.user_id]);
});

test("a client write to the authoritative board is refused", async () => {
  const f = await failure(client.writeLeaderboardRecord(session, authoritative, { score: 5 }));
  assert.deepEqual([f.status, f.body.code], [403, 7]);
});
