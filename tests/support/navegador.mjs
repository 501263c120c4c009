// The browser a ctest run's end-to-end tests share (ctest fixture `orv_navegador`):
//   node navegador.mjs start FILE   starts it in the background and writes its address and process to FILE
//   node navegador.mjs stop FILE    stops it and removes FILE
// Neither fails the run: without the browser each test launches its own (tests/support/browser.mjs), or
// skips where Chromium is missing. A browser whose FILE is gone, or that has run for three hours, stops.
import { spawn } from 'node:child_process';
import { readFileSync, renameSync, rmSync, writeFileSync } from 'node:fs';
import { fileURLToPath } from 'node:url';
import { CHROMIUM_ARGS, findChromium } from './browser.mjs';

const [command, file] = process.argv.slice(2);
const sleep = (ms) => new Promise((resolve) => setTimeout(resolve, ms));
const MAX_LIFE_MS = 3 * 60 * 60 * 1000;

function read() {
  try {
    return JSON.parse(readFileSync(file, 'utf8'));
  } catch {
    return null;
  }
}

// Whether `pid` is still a browser this script serves (a process number left in an old file may have
// gone to another program since).
function alive(pid) {
  try {
    return readFileSync(`/proc/${pid}/cmdline`, 'utf8').includes('navegador.mjs\0serve');
  } catch {
    return false;
  }
}

async function stop() {
  const shared = read();
  rmSync(file, { force: true });
  if (!shared || !alive(shared.pid)) return;
  process.kill(shared.pid, 'SIGTERM');
  for (let i = 0; i < 100 && alive(shared.pid); ++i) await sleep(100);
  if (alive(shared.pid)) process.kill(shared.pid, 'SIGKILL');
}

async function start() {
  await stop();  // one left by a run that was cut short
  const { missing } = findChromium();
  if (missing) {
    console.log(missing);
    return;
  }
  // Detached, with no hold on ctest's pipes, so that this step ends while the browser serves.
  const child = spawn(process.execPath, [fileURLToPath(import.meta.url), 'serve', file],
    { detached: true, stdio: 'ignore', env: process.env });
  child.unref();
  for (let i = 0; i < 300; ++i) {
    const shared = read();
    if (shared) {
      console.log(`navegador compartilhado no processo ${shared.pid}`);
      return;
    }
    if (child.exitCode !== null) break;
    await sleep(100);
  }
  console.log('o navegador compartilhado não iniciou: cada teste abre o seu');
  if (alive(child.pid)) process.kill(child.pid, 'SIGKILL');
}

async function serve() {
  const { chromium, executablePath } = findChromium();
  const server = await chromium.launchServer({
    executablePath, headless: true, args: CHROMIUM_ARGS, handleSIGINT: false, handleSIGTERM: false, handleSIGHUP: false,
  });
  const close = async () => {
    await server.close().catch(() => {});
    process.exit(0);
  };
  server.process().on('exit', () => {
    if (read()?.pid === process.pid) rmSync(file, { force: true });
    process.exit(1);
  });
  const temp = `${file}.${process.pid}`;
  writeFileSync(temp, JSON.stringify({ endpoint: server.wsEndpoint(), pid: process.pid }));
  renameSync(temp, file);
  const started = Date.now();
  setInterval(() => {
    if (read()?.pid !== process.pid || Date.now() - started > MAX_LIFE_MS) close();
  }, 2000);
  process.on('SIGTERM', close);
}

if (!file || !['start', 'stop', 'serve'].includes(command)) {
  console.log('uso: navegador.mjs start|stop ARQUIVO');
  process.exit(2);
}
await { start, stop, serve }[command]();
