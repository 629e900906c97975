import { test, before, after } from "node:test";
import assert from "node:assert/strict";
import { WebSocket } from "ws";
import { startServer, newDeviceId } from "./support.mjs";

let server, client, session;
before(async () => {
  server = await startServer();
  client = server.client();
  session = await client.authenticateDevice(newDeviceId(), true);
});
after(async () => server.stop());

test("a socket connects with status and a ping is answered", async () => {
  const socket = client.createSocket(false, false);
  const presence = new Promise((resolve) => (socket.onstatuspresence = resolve));
  await socket.connect(session, true);
  const event = await presence;
  assert.equal(event.joins[0].user_id, session.user_id);
  const pong = await socket.send({ ping: {} });
  assert.ok(pong.pong !== undefined);
  socket.disconnect(false);
});

test("an upgrade with a bad token is refused with 401", async () => {
  const ws = new WebSocket(server.socketUrl("/ws?token=not-a-token&status=true"));
  const status = await new Promise((resolve) => {
    // ws leaves a refused upgrade's connection open; a real server keeps it for a minute.
    ws.on("unexpected-response", (req, res) => {
      resolve(res.statusCode);
      req.destroy();
    });
    ws.on("open", () => resolve("open"));
    ws.on("error", () => {});
  });
  assert.equal(status, 401);
});

test("an unreadable frame closes that socket only", async () => {
  const open = (url) => new Promise((resolve, reject) => {
    const ws = new WebSocket(url);
    ws.once("open", () => resolve(ws));
    ws.once("error", reject);
  });
  const url = server.socketUrl(`/ws?token=${encodeURIComponent(session.token)}`);
  const bad = await open(url);
  const good = await open(url);
  const closed = new Promise((resolve) => bad.once("close", (code) => resolve(code)));
  bad.send("{not json");
  assert.equal(await closed, 1005);
  const reply = new Promise((resolve) => good.once("message", (d) => resolve(JSON.parse(d))));
  good.send(JSON.stringify({ cid: "7", ping: {} }));
  assert.deepEqual(await reply, { cid: "7", pong: {} });
  good.close();
});
