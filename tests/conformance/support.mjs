// Starts glimmark-server for one test file and makes official clients for it. With
// GLIMMARK_CONFORMANCE_URL (and GLIMMARK_SERVER_KEY) the tests use that running server instead,
// a real Nakama for one: it must run the game's server/ and modules/ here as its runtime, or
// modules/ alone when GLIMMARK_CONFORMANCE_PROBES_ONLY is 1 (scripts/conformance-real.sh sets both).
import { spawn } from "node:child_process";
import { randomBytes } from "node:crypto";
import { cpSync, mkdirSync, mkdtempSync, readdirSync, rmSync, existsSync } from "node:fs";
import { tmpdir } from "node:os";
import { join, dirname } from "node:path";
import { fileURLToPath } from "node:url";
import { createInterface } from "node:readline";
import { WebSocket } from "ws";
import { Client } from "@heroiclabs/nakama-js";

// Node before 22 has no global WebSocket; the client expects one.
if (!globalThis.WebSocket) globalThis.WebSocket = WebSocket;

// The client leaves its request, send and heartbeat timers running after each call; unreferenced,
// they no longer keep a finished test file alive for their full length.
const realSetTimeout = globalThis.setTimeout;
globalThis.setTimeout = (fn, ms, ...args) => {
  const timer = realSetTimeout(fn, ms, ...args);
  timer?.unref?.();
  return timer;
};
export const sleep = (ms) => new Promise((resolve) => realSetTimeout(resolve, ms));

const here = dirname(fileURLToPath(import.meta.url));
export const serverProgram = process.env.GLIMMARK_SERVER;
export const serverKey = process.env.GLIMMARK_SERVER_KEY;
const outsideUrl = process.env.GLIMMARK_CONFORMANCE_URL ? new URL(process.env.GLIMMARK_CONFORMANCE_URL) : null;
// Tests of glimmark-server itself (its state file, its process) skip with this as the reason.
export const outsideServer = outsideUrl ? `runs against ${outsideUrl.origin}` : false;
// Whether the outside server runs the test modules without the game's server/.
export const outsideProbesOnly = process.env.GLIMMARK_CONFORMANCE_PROBES_ONLY === "1";
// Cases of the server's own rules that the game's modules refuse on purpose skip with this reason
// on an outside server that runs them (in-process they run with `withGame: false`).
export const outsideWithGame = outsideUrl && !outsideProbesOnly ? "the game's modules on the outside server refuse it" : false;
// Hooks a server keeps one of (the matchmaker's matched hook): its probe loads only without server/.
const probeOnlyModules = new Set(["matchmaker_probe.lua"]);
const gameModules = process.env.GLIMMARK_SERVER_RUNTIME ?? join(here, "..", "..", "server");
if (!serverKey || (!serverProgram && !outsideUrl))
  throw new Error("set GLIMMARK_SERVER and GLIMMARK_SERVER_KEY (CTest sets them), or GLIMMARK_CONFORMANCE_URL and GLIMMARK_SERVER_KEY");

// Every folder made here goes when the process ends, whatever the tests did.
const madeFolders = new Set();
process.on("exit", () => {
  for (const folder of madeFolders) rmSync(folder, { recursive: true, force: true });
});

// The game's server/ and the test-only modules, in one folder: --runtime.path names one folder.
// Without the game's modules, the probes alone.
export function makeRuntimeFolder({ withGame = true } = {}) {
  const folder = mkdtempSync(join(tmpdir(), "glimmark-conformance-"));
  madeFolders.add(folder);
  const runtime = join(folder, "runtime");
  mkdirSync(runtime);
  if (withGame && existsSync(gameModules)) cpSync(gameModules, runtime, { recursive: true });
  for (const name of readdirSync(join(here, "modules"))) {
    if (withGame && probeOnlyModules.has(name)) continue;
    cpSync(join(here, "modules", name), join(runtime, name));
  }
  return { folder, runtime };
}

// Runs the program on port 0 and resolves once it printed its address.
export function runServer(args) {
  const child = spawn(serverProgram, ["--socket.port", "0", ...args], { stdio: ["ignore", "pipe", "pipe"] });
  let stderr = "";
  child.stderr.on("data", (d) => (stderr += d));
  return new Promise((resolve, reject) => {
    const lines = createInterface({ input: child.stdout });
    lines.once("line", (line) => {
      const m = /^listening on http:\/\/127\.0\.0\.1:(\d+)$/.exec(line);
      if (!m) reject(new Error("unexpected first line: " + line));
      else resolve({ child, port: Number(m[1]) });
    });
    child.once("exit", (code) => reject(new Error(`server exited with ${code}: ${stderr}`)));
  });
}

export function removeFolder(folder) {
  rmSync(folder, { recursive: true, force: true });
  madeFolders.delete(folder);
}

// A running server named by GLIMMARK_CONFORMANCE_URL: it is left running.
function outside() {
  const useSSL = outsideUrl.protocol === "https:";
  const port = outsideUrl.port || (useSSL ? "443" : "80");
  return {
    port: Number(port),
    socketUrl: (path) => `${useSSL ? "wss" : "ws"}://${outsideUrl.host}${path}`,
    client: (key = serverKey) => new Client(key, outsideUrl.hostname, port, useSSL, 5000, false),
    async stop() {},
  };
}

// `withGame: false` runs the test modules alone, without the game's server/.
export async function startServer(extraArgs = [], { withGame = true } = {}) {
  if (outsideUrl) return outside();
  const { folder, runtime } = makeRuntimeFolder({ withGame });
  let started;
  try {
    started = await runServer(["--runtime.path", runtime, ...extraArgs]);
  } catch (e) {
    removeFolder(folder);
    throw e;
  }
  const { child, port } = started;
  return {
    port,
    folder,
    socketUrl: (path) => `ws://127.0.0.1:${port}${path}`,
    client: (key = serverKey) => new Client(key, "127.0.0.1", String(port), false, 5000, false),
    async stop() {
      if (child.exitCode === null) {
        const exited = new Promise((r) => child.once("exit", r));
        child.kill("SIGTERM");
        await exited;
      }
      removeFolder(folder);
    },
  };
}

// The client rejects with the fetch Response; this reads its status and error body.
export async function failure(promise) {
  try {
    await promise;
  } catch (e) {
    if (e && typeof e.json === "function") return { status: e.status, body: await e.json() };
    return { error: e };
  }
  throw new Error("the call succeeded");
}

// Unique per run, so a second run against a server that kept its database starts afresh too.
export const runId = randomBytes(6).toString("hex");
let devices = 0;
export function newDeviceId(prefix = "conformance") {
  return `${prefix}-${runId}-${++devices}-device`;
}
