// A headless Chromium window driven over its DevTools pipe with nothing but the Page and Runtime domains.
//
// Playwright switches on the DevTools network domain in every page it drives, and with it the browser keeps a
// decoded copy of each response body for the inspector: for the farm's reply of 1 MB that decoding alone took
// 15–30 ms of the page's main thread at start-up. A window opened here has no inspector attached, so it loads
// as the farmer's window does.
import { spawn } from 'node:child_process';
import { mkdtemp, rm } from 'node:fs/promises';
import { tmpdir } from 'node:os';
import path from 'node:path';
import { CHROMIUM, CHROMIUM_ARGS } from '../tests/browser/harness.mjs';
import { waitFor } from '../tests/integration/support.mjs';

/**
 * Opens `url` in a fresh headless window of 1280 × 780 whose every document runs `initScript` (a function's
 * source) before its own scripts.
 * @returns {Promise<{ evaluate: (expression: string) => Promise<any>, reload: () => Promise<void>,
 *   close: () => Promise<void> }>}
 */
export async function openBareWindow(url, initScript) {
  const profile = await mkdtemp(path.join(tmpdir(), 'kavrel-bare-'));
  const browser = spawn(
    CHROMIUM,
    [
      ...CHROMIUM_ARGS,
      '--headless',
      '--remote-debugging-pipe',
      `--user-data-dir=${profile}`,
      '--window-size=1280,780',
      'about:blank',
    ],
    { stdio: ['ignore', 'ignore', 'ignore', 'pipe', 'pipe'] },
  );
  const exited = new Promise((resolve) => browser.once('exit', resolve));
  const pipe = new DevToolsPipe(browser.stdio[3], browser.stdio[4]);
  // The browser closes itself, so its helper processes are gone before its profile is removed.
  const close = async () => {
    if (browser.exitCode === null && browser.signalCode === null) {
      pipe.send('Browser.close').catch(() => {});
      const late = setTimeout(() => browser.kill('SIGKILL'), 5000);
      await exited;
      clearTimeout(late);
    }
    await rm(profile, { recursive: true, force: true, maxRetries: 10, retryDelay: 100 });
  };
  try {
    const { targetId } = await pipe.send('Target.createTarget', { url: 'about:blank' });
    const { sessionId } = await pipe.send('Target.attachToTarget', { targetId, flatten: true });
    const send = (method, params) => pipe.send(method, params, sessionId);
    await send('Page.enable');
    await send('Page.addScriptToEvaluateOnNewDocument', { source: `(${initScript})();` });
    const evaluate = async (expression) => {
      const reply = await send('Runtime.evaluate', { expression, awaitPromise: true, returnByValue: true });
      const failed = reply.exceptionDetails;
      if (failed) throw new Error(`in the bare window: ${failed.exception?.description ?? failed.text}`);
      return reply.result.value;
    };
    // Sends `method` and waits for the load event of the document it brings.
    const load = async (method, params) => {
      const loaded = pipe.next((m) => m.method === 'Page.loadEventFired' && m.sessionId === sessionId);
      await send(method, params);
      await loaded;
    };
    await load('Page.navigate', { url });
    return { evaluate, reload: () => load('Page.reload'), close };
  } catch (e) {
    await close();
    throw e;
  }
}

/** Waits until the expression `check` is true in the window (for at most 60 s). */
export const waitInWindow = (view, check) => waitFor(() => view.evaluate(check).catch(() => false), check, 60000);

// The DevTools protocol over the pipe Chromium opens on descriptors 3 and 4: JSON messages ended by a NUL.
class DevToolsPipe {
  constructor(toBrowser, fromBrowser) {
    this.toBrowser = toBrowser;
    this.lastId = 0;
    this.replies = new Map();
    this.watchers = [];
    toBrowser.on('error', () => {}); // a browser gone: its replies are refused below, once its pipe closes
    let pending = '';
    fromBrowser.on('data', (chunk) => {
      pending += chunk.toString('utf8');
      for (let end = pending.indexOf('\0'); end >= 0; end = pending.indexOf('\0')) {
        this.received(JSON.parse(pending.slice(0, end)));
        pending = pending.slice(end + 1);
      }
    });
    fromBrowser.on('close', () => {
      for (const { reject } of this.replies.values()) reject(new Error('the browser closed its DevTools pipe'));
      this.replies.clear();
    });
  }

  send(method, params = {}, sessionId = undefined) {
    const id = ++this.lastId;
    return new Promise((resolve, reject) => {
      this.replies.set(id, { resolve, reject, method });
      this.toBrowser.write(`${JSON.stringify({ id, method, params, sessionId })}\0`);
    });
  }

  /** The next event for which `match` holds. */
  next(match) {
    return new Promise((resolve) => this.watchers.push({ match, resolve }));
  }

  received(message) {
    const waiting = message.id !== undefined && this.replies.get(message.id);
    if (waiting) {
      this.replies.delete(message.id);
      if (message.error) waiting.reject(new Error(`${waiting.method}: ${message.error.message}`));
      else waiting.resolve(message.result);
      return;
    }
    const at = this.watchers.findIndex((w) => w.match(message));
    if (at >= 0) this.watchers.splice(at, 1)[0].resolve(message);
  }
}
