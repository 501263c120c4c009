// The real program on databases `orvalune init` makes in a scratch folder: the settings pointed at a free
// port, the launcher's addresses made before serving (the embedded databases belong to one process at a
// time), then `orvalune serve` until `stop()`.
import { execFileSync } from 'node:child_process';
import { mkdtempSync, readFileSync, rmSync, writeFileSync } from 'node:fs';
import net from 'node:net';
import { tmpdir } from 'node:os';
import path from 'node:path';
import { startServer } from './browser.mjs';

export function freePort() {
  return new Promise((resolve) => {
    const srv = net.createServer();
    srv.listen(0, '127.0.0.1', () => {
      const { port } = srv.address();
      srv.close(() => resolve(port));
    });
  });
}

// Resolves with `urls` (user code -> launch address), `work` (the scratch folder) and `stop()`, which also
// removes the folder. `prepare`, when given, is called with the settings file's folder before the launch
// addresses are made (files to put beside the settings).
export async function startProgram(program, { users = ['1'], prefix = 'orv-programa-', prepare } = {}) {
  const work = mkdtempSync(path.join(tmpdir(), prefix));
  const config = path.join(work, 'data', 'orvalune.ini');
  const env = { ...process.env, ORVALUNE_CONFIG: config };
  const urls = {};
  let server;
  try {
    execFileSync(program, ['init', '--if-missing'], { env, cwd: work });
    const port = await freePort();
    writeFileSync(config, readFileSync(config, 'utf8').replace(/endereco=.*/, `endereco=127.0.0.1:${port}`));
    if (prepare) prepare(path.dirname(config));
    for (const u of users) {
      urls[u] = execFileSync(program, ['launch-url', '--user', u], { env, cwd: work }).toString().trim();
    }
    server = await startServer(program, ['serve'], {
      env, cwd: work, ready: /atendendo em (?:https?:\/\/)?[^\s:]+:(\d+)/, stopSignal: 'SIGTERM',
    });
  } catch (e) {
    // A program that cannot start leaves no scratch folder behind.
    rmSync(work, { recursive: true, force: true });
    throw e;
  }
  return {
    urls,
    work,
    async stop() {
      await server.stop();
      rmSync(work, { recursive: true, force: true });
    },
  };
}
