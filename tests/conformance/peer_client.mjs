// One call of the official client against a running server, for the C++ client's agreement test.
// The request is JSON in PEER_REQUEST: {port, key, op, device, ...}; the answer is one JSON line.
import { WebSocket } from "ws";
import { Client } from "@heroiclabs/nakama-js";

if (!globalThis.WebSocket) globalThis.WebSocket = WebSocket;
const realSetTimeout = globalThis.setTimeout;
globalThis.setTimeout = (fn, ms, ...args) => {
  const timer = realSetTimeout(fn, ms, ...args);
  timer?.unref?.();
  return timer;
};

const request = JSON.parse(process.env.PEER_REQUEST ?? "{}");
const client = new Client(request.key, "127.0.0.1", String(request.port), false, 5000, false);
const session = await client.authenticateDevice(request.device, true);
let answer;
switch (request.op) {
  case "auth":
    answer = { user_id: session.user_id };
    break;
  case "write": {
    const acks = await client.writeStorageObjects(session, [
      { collection: request.collection, key: request.storageKey, value: JSON.parse(request.value), permission_read: 2, permission_write: 1 },
    ]);
    answer = { version: acks.acks[0].version, user_id: session.user_id };
    break;
  }
  case "read": {
    const read = await client.readStorageObjects(session, {
      object_ids: [{ collection: request.collection, key: request.storageKey, user_id: request.owner }],
    });
    const o = read.objects[0];
    answer = { value: o.value, version: o.version, permission_read: o.permission_read, permission_write: o.permission_write };
    break;
  }
  case "rpc": {
    const reply = await client.rpc(session, request.id, JSON.parse(request.payload));
    answer = { payload: reply.payload };
    break;
  }
  case "dm": {
    const socket = client.createSocket(false, false);
    await socket.connect(session, true);
    const channel = await socket.joinChat(request.target, 2, true, false);
    socket.disconnect(false);
    answer = { user_id: session.user_id, channel_id: channel.id };
    break;
  }
  case "history": {
    const page = await client.listChannelMessages(session, request.channel, request.limit, request.forward, request.cursor);
    answer = page;
    break;
  }
  case "notifications": {
    answer = await client.listNotifications(session, request.limit, request.cursor);
    break;
  }
  case "friends": {
    // Adds the targets when asked, then the caller's whole list as the client parsed it.
    if (request.add?.length) await client.addFriends(session, request.add);
    const list = await client.listFriends(session);
    answer = { user_id: session.user_id, friends: (list.friends ?? []).map((f) => ({ id: f.user.id, state: f.state })) };
    break;
  }
  case "groups": {
    // Joins the group when asked, then its members and the caller's groups as the client parsed them.
    if (request.join) await client.joinGroup(session, request.join);
    const users = await client.listGroupUsers(session, request.group, undefined, 100);
    // This client passes its state and limit arguments on swapped: the limit goes third.
    const mine = await client.listUserGroups(session, session.user_id, 100, undefined);
    answer = {
      user_id: session.user_id,
      members: (users.group_users ?? []).map((u) => ({ id: u.user.id, state: u.state })),
      groups: (mine.user_groups ?? []).map((g) => ({ id: g.group.id, state: g.state })),
    };
    break;
  }
  default:
    throw new Error("unknown op " + request.op);
}
process.stdout.write(JSON.stringify(answer) + "\n");
