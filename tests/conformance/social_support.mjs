// Users with official-client sockets whose every envelope is logged as it arrived on the wire
// (before the client parses contents), for the chat, notification and status cases.
import { newDeviceId, sleep } from "./support.mjs";

export async function connectUser(server, client, { status = false, session = null } = {}) {
  session ??= await client.authenticateDevice(newDeviceId("social"), true);
  return { ...(await openSocket(client, session, status)), session, id: session.user_id, name: session.username };
}

const opened = new Set();
// Closes every socket made here (an outside server keeps them open otherwise).
export function closeAll() {
  for (const socket of opened) socket.disconnect(false);
  opened.clear();
}

// Another socket of the same user.
export async function openSocket(client, session, status = false) {
  const socket = client.createSocket(false, false);
  opened.add(socket);
  const log = [];
  const connected = socket.connect(session, status);
  const ws = socket.adapter._socket;
  const deliver = ws.onmessage;
  ws.onmessage = (evt) => {
    log.push(JSON.parse(evt.data));
    deliver(evt);
  };
  await connected;
  // The open comes before the server has the session on its books: one answered ping proves it
  // does, so a push sent to this user from now on reaches this socket. The pong is not logged.
  await socket.send({ ping: {} });
  const pong = log.findIndex((m) => m.pong !== undefined);
  if (pong >= 0) log.splice(pong, 1);
  return { socket, log };
}

// The first logged envelope that passes the test, waiting up to `ms` for it.
export async function waitFor(log, test, ms = 15000) {
  const end = Date.now() + ms;
  for (;;) {
    const found = log.find(test);
    if (found) return found;
    if (Date.now() > end) throw new Error("nothing arrived: " + JSON.stringify(log));
    await sleep(10);
  }
}

// Lets pushes in flight land, then the envelopes of one kind.
export async function settled(log, name, ms = 150) {
  await sleep(ms);
  return log.filter((m) => m[name] !== undefined && m.cid === undefined).map((m) => m[name]);
}

export async function rejection(promise) {
  try {
    await promise;
  } catch (e) {
    return e;
  }
  throw new Error("the call succeeded");
}

// A REST call with the user's token, its JSON reply parsed.
export async function rest(server, session, method, path) {
  const url = server.socketUrl(path).replace(/^ws/, "http");
  const res = await fetch(url, { method, headers: { Authorization: `Bearer ${session.token}` } });
  return { status: res.status, body: await res.json() };
}

export const dmId = (a, b) => (a < b ? `4.${a}.${b}.` : `4.${b}.${a}.`);
export const room = (tag) => `room-${tag}-${Math.random().toString(16).slice(2, 8)}`;
