// What every end-to-end test needs: Debian's Chromium driven by playwright-core (never a downloaded
// browser), a skip (exit 77) when either is missing, the test server started and stopped, and a small
// runner that prints each case.
import { execFileSync, spawn } from 'node:child_process';
import { existsSync, mkdtempSync, readFileSync, rmSync, writeFileSync } from 'node:fs';
import { createRequire } from 'node:module';
import { tmpdir } from 'node:os';
import path from 'node:path';

export const SKIP = 77;

// The switches every headless Chromium of the tests starts with.
export const CHROMIUM_ARGS = ['--headless', '--no-sandbox', '--disable-gpu', '--disable-quic', '--no-first-run',
  '--disable-background-networking', '--disable-component-update', '--disable-sync'];

// Debian's headless shell: the same engine as its browser without the browser's windows, tabs and
// profile services around it, so a page costs the tests about half the processor time; the browser
// itself where the shell is not installed.
const CHROMIUM_PATHS = ['/usr/bin/chromium-headless-shell', '/usr/bin/chromium'];

// playwright-core's Chromium and the path of Debian's browser (ORV_CHROMIUM names another), or `missing`
// saying which of them is absent.
export function findChromium() {
  const executablePath = process.env.ORV_CHROMIUM || CHROMIUM_PATHS.find((p) => existsSync(p)) || CHROMIUM_PATHS[1];
  const clientDir = process.env.ORV_CLIENT_DIR;
  if (!existsSync(executablePath)) {
    return { missing: `chromium ausente em ${executablePath}: testes de ponta a ponta ignorados` };
  }
  if (!clientDir || !existsSync(path.join(clientDir, 'node_modules', 'playwright-core'))) {
    return { missing: 'playwright-core ausente (npm ci em platform/web/client): testes de ponta a ponta ignorados' };
  }
  const { chromium } = createRequire(path.join(clientDir, 'package.json'))('playwright-core');
  return { chromium, executablePath };
}

// Headless Chromium, or an exit with SKIP when Chromium or playwright-core is absent. Without `args` (a
// suite's own switches, such as a fake camera) it is the run's shared browser where ctest started one
// (tests/support/navegador.mjs writes its address to the file ORV_NAVEGADOR names): each test still gets
// new empty contexts of its own, and the browser's start is paid once. Else, or when that browser does not
// answer, the test launches its own, with a new empty profile.
export async function launchBrowser({ args = [] } = {}) {
  const { chromium, executablePath, missing } = findChromium();
  if (missing) {
    console.log(missing);
    process.exit(SKIP);
  }
  const shared = process.env.ORV_NAVEGADOR;
  if (shared && args.length === 0 && existsSync(shared)) {
    try {
      const { endpoint } = JSON.parse(readFileSync(shared, 'utf8'));
      return await chromium.connect(endpoint, { timeout: 20000 });
    } catch (e) {
      console.log(`navegador compartilhado indisponível (${e.message.split('\n')[0]}): o teste abre o seu`);
    }
  }
  return chromium.launch({ executablePath, headless: true, args: [...CHROMIUM_ARGS, ...args] });
}

// Starts a server and resolves, once it announced its port, with the process, its address and `stop()`,
// which waits for it to leave. A test server built on tests/support/e2e_server.h prints "PORT <n>" and
// stops when its stdin closes; `ready` (a pattern whose first group is the port) and `stopSignal` serve
// the real program.
export function startServer(program, args = [], { ready = /PORT (\d+)/, stopSignal, ...options } = {}) {
  return new Promise((resolve, reject) => {
    const proc = spawn(program, args, { ...options, stdio: ['pipe', 'pipe', 'inherit'] });
    const exited = new Promise((done) => proc.on('exit', done));
    // A server that stops on a signal gets it when the test leaves without stopping it (a failed start, a
    // throw): it would outlive the test and hold ctest's output open.
    if (stopSignal) {
      const leave = () => proc.kill(stopSignal);
      process.on('exit', leave);
      exited.then(() => process.off('exit', leave));
    }
    let out = '';
    let started = false;
    proc.stdout.on('data', (d) => {
      out += d;
      const m = out.match(ready);
      if (m && !started) {
        started = true;
        const stop = () => {
          if (stopSignal) proc.kill(stopSignal); else proc.stdin.end();
          return exited;
        };
        resolve({ proc, url: `http://127.0.0.1:${m[1]}/`, stop });
      }
    });
    proc.on('exit', (code) => { if (!started) reject(new Error(`servidor saiu com ${code}`)); });
  });
}

// A page of `browser` in a context of its own, 15 s to wait for anything, at a test server's address `url`
// as its user "teste"; the caller waits for what its page shows first.
export async function paginaDeTeste(browser, url) {
  const context = await browser.newContext();
  const page = await context.newPage();
  page.setDefaultTimeout(15000);
  await page.goto(`${url}?user=teste`);
  return page;
}

// Leaves with SKIP where pdftotext is not installed.
export function exigePdftotext() {
  try {
    execFileSync('pdftotext', ['-v'], { stdio: 'ignore' });
  } catch {
    console.log('pdftotext is missing');
    process.exit(SKIP);
  }
}

// The text of the PDF the report preview `previa` (its window) shows, read with pdftotext with runs of
// blanks made one; then the preview's "Sair" is clicked and its frame waited out.
export async function textoDaPrevia(previa) {
  const visor = previa.locator('iframe').last();
  await visor.waitFor();
  const bytes = await visor.evaluate(async (f) => {
    const r = await fetch(f.getAttribute('src'));
    return Array.from(new Uint8Array(await r.arrayBuffer()));
  });
  const dir = mkdtempSync(path.join(tmpdir(), 'orv-previa-'));
  let texto;
  try {
    const pdf = path.join(dir, 'previa.pdf');
    writeFileSync(pdf, Buffer.from(bytes));
    texto = execFileSync('pdftotext', ['-layout', pdf, '-']).toString().replace(/[ \t]+/g, ' ');
  } finally {
    rmSync(dir, { recursive: true, force: true });
  }
  await previa.getByRole('button', { name: 'Sair', exact: true }).click();
  await visor.waitFor({ state: 'detached' });
  return texto;
}

// A download's bytes, read through playwright-core (a shared browser's files are not on a path of ours).
export async function downloadContents(download) {
  const chunks = [];
  for await (const chunk of await download.createReadStream()) chunks.push(chunk);
  return Buffer.concat(chunks);
}

// Types `digitos` into a masked edit until it shows `esperado`: on a busy machine the mask's script can
// miss the first keys typed right after the click, so the box is cleared and typed again (three tries).
export async function digitaMascara(campo, digitos, esperado) {
  for (let tentativa = 0; tentativa < 3; ++tentativa) {
    await campo.click();
    await campo.press('Control+a');
    await campo.press('Backspace');
    await campo.pressSequentially(digitos);
    if (await campo.inputValue() === esperado) return;
  }
  const valor = await campo.inputValue();
  if (valor !== esperado) throw new Error(`a caixa mostra "${valor}", esperado "${esperado}"`);
}

// Runs named cases one after the other; `finish` prints the closing line and gives the exit code.
export function runner() {
  const results = [];
  return {
    async test(name, fn) {
      const started = Date.now();
      try {
        await fn();
        results.push(true);
        console.log(`ok   ${name} (${Date.now() - started} ms)`);
      } catch (e) {
        results.push(false);
        console.log(`FAIL ${name}\n${e.stack || e}`);
      }
    },
    finish() {
      const failed = results.filter((ok) => !ok).length;
      console.log(`${results.length - failed} passed, ${failed} failed`);
      return failed ? 1 : 0;
    },
  };
}
