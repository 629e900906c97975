// RPC round trips per second of the official client over loopback (not a test: a figure).
// Alone it starts its own server:
//   GLIMMARK_SERVER=build/glimmark-server GLIMMARK_SERVER_KEY=<key> node bench_rpc_rate.mjs
// Against a running one (the C++ benchmark does this), printing "rate <calls per second>":
//   node bench_rpc_rate.mjs --port P --key K --mode rest|socket --inflight N --seconds S
import { WebSocket } from "ws";
import { Client } from "@heroiclabs/nakama-js";

if (!globalThis.WebSocket) globalThis.WebSocket = WebSocket;

const args = process.argv.slice(2);
const flag = (name, fallback) => {
  const i = args.indexOf("--" + name);
  return i >= 0 ? args[i + 1] : fallback;
};

async function measure(client, mode, inflight, seconds) {
  const session = await client.authenticateDevice(`bench-${process.pid}-${mode}-${inflight}-device`, true);
  let call;
  let socket;
  if (mode === "socket") {
    socket = client.createSocket(false, false);
    await socket.connect(session, false);
    call = () => socket.rpc("conformance_echo", '{"a":1}');
  } else {
    call = () => client.rpc(session, "conformance_echo", { a: 1 });
  }
  for (let i = 0; i < 200; i++) await call();  // warm-up
  let calls = 0;
  const start = performance.now();
  const end = start + seconds * 1000;
  const worker = async () => {
    while (performance.now() < end) {
      await call();
      calls++;
    }
  };
  await Promise.all(Array.from({ length: inflight }, worker));
  const elapsed = (performance.now() - start) / 1000;
  if (socket) socket.disconnect(false);
  return calls / elapsed;
}

const port = flag("port");
if (port) {
  const client = new Client(flag("key"), "127.0.0.1", port, false, 10000, false);
  const rate = await measure(client, flag("mode", "rest"), Number(flag("inflight", "1")), Number(flag("seconds", "2")));
  console.log(`rate ${rate.toFixed(1)}`);
  process.exit(0);
} else {
  const { startServer } = await import("./support.mjs");
  const server = await startServer();
  try {
    const rate = await measure(server.client(), "rest", 1, 3);
    console.log(`official client REST RPC: ${rate.toFixed(0)} round trips/s (sequential calls)`);
  } finally {
    await server.stop();
  }
}
