import { test, before, after } from "node:test";
import assert from "node:assert/strict";
import { startServer, failure, newDeviceId } from "./support.mjs";

let server, client, session, socket;
before(async () => {
  server = await startServer();
  client = server.client();
  session = await client.authenticateDevice(newDeviceId(), true);
  socket = client.createSocket(false, false);
  await socket.connect(session, false);
});
after(async () => {
  socket.disconnect(false);
  await server.stop();
});

test("the echo function answers its payload over REST and over the socket", async () => {
  const rest = await client.rpc(session, "conformance_echo", { a: 1 });
  assert.deepEqual(rest.payload, { a: 1 });
  const live = await socket.rpc("conformance_echo", JSON.stringify({ a: 1 }));
  assert.equal(live.id, "conformance_echo");
  assert.deepEqual(JSON.parse(live.payload), { a: 1 });
});

test("an object written by a function reads back over REST as written", async () => {
  const result = await client.rpc(session, "conformance_storage_write", { key: "from-rpc", value: { b: 2 } });
  const ack = result.payload;
  assert.equal(ack.user_id, session.user_id);
  const read = await client.readStorageObjects(session, {
    object_ids: [{ collection: "conformance", key: "from-rpc", user_id: session.user_id }],
  });
  const o = read.objects[0];
  assert.deepEqual(o.value, { b: 2 });
  assert.deepEqual([o.user_id, o.permission_read, o.permission_write, o.version], [session.user_id, 1, 0, ack.version]);
});

test("an unknown function is 404 code 5 over REST and error 6 on the socket", async () => {
  const f = await failure(client.rpc(session, "no_such_function", {}));
  assert.deepEqual([f.status, f.body.code], [404, 5]);
  await assert.rejects(socket.rpc("no_such_function", "{}"), (e) => e.code === 6);
});

test("a method call on a string inside a function fails as on a real server", async () => {
  const message = "attempt to index a non-table object(string) with key 'upper'";
  const f = await failure(client.rpc(session, "conformance_string_method", {}));
  assert.deepEqual([f.status, f.body], [500, { code: 13, error: {}, message }]);
  await assert.rejects(socket.rpc("conformance_string_method", "{}"), (e) => e.code === 7 && e.message === message);
});
