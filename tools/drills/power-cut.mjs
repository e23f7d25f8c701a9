#!/usr/bin/env node
// Power-cut drill: the real host is killed with SIGKILL at random moments of a stream of saves
// (while the body is on its way, while the host reads, checks and writes it, or between saves), and
// a new host is started over the same data folder after every kill. After each kill the stored farm
// must be exactly one document that was sent: the last one acknowledged, or the one in flight when
// its body had fully arrived. Never a mix, never empty, never a prefix. A new host must serve those
// same bytes and leave no temporary file behind, and the next save must store its document whole.
//
// Run inside tools/in-private-net (the fixed port must belong to this run alone):
//   tools/in-private-net node tools/drills/power-cut.mjs --kills 200 [--years 1,5,20] [--seed N]
// With --years, farms come from tools/gen-farm.mjs (the same seed 1 as the benchmarks'); without, from the
// synthetic farms built here. Prints one line per kill and a summary as JSON.
import { spawn } from 'node:child_process';
import { existsSync, readFileSync, rmSync, writeFileSync } from 'node:fs';
import net from 'node:net';
import { join } from 'node:path';
import { fileURLToPath } from 'node:url';
import {
  HOST_BINARY, PORT, ownerHeaderLines, request, stubBrowsers, tempDir, useDataFolder, waitForHost,
} from '../../tests/integration/support.mjs';
import { generateFarm } from '../gen-farm/farm.mjs';

// A small generator that repeats: a run can be replayed from its seed.
export function randomSource(seed) {
  let a = seed >>> 0;
  const next = () => {
    a = (a + 0x6d2b79f5) >>> 0;
    let t = a;
    t = Math.imul(t ^ (t >>> 15), t | 1);
    t ^= t + Math.imul(t ^ (t >>> 7), t | 61);
    return ((t ^ (t >>> 14)) >>> 0) / 4294967296;
  };
  return { next, below: (n) => Math.floor(next() * n), pick: (list) => list[Math.floor(next() * list.length)] };
}

// A farm-like document of about `targetBytes`: settings, sheds and as many sales as it takes.
export function syntheticFarm(targetBytes) {
  const doc = {
    version: 1,
    settings: { businessName: 'Kavrel Poultry Farm', address: 'শ্রীমঙ্গল রোড, মৌলভীবাজার', lowFeed: 100 },
    sheds: [{ id: 'SH-1', name: 'শেড-১' }, { id: 'SH-2', name: 'শেড-২' }],
    sales: [],
  };
  let size = JSON.stringify(doc).length;
  for (let i = 0; size < targetBytes; i += 1) {
    const sale = {
      id: `S-${i}`, date: `2026-${String((i % 12) + 1).padStart(2, '0')}-${String((i % 28) + 1).padStart(2, '0')}`,
      customer: `ক্রেতা ${i % 97}`, item: 'ডিম', qty: (i * 37) % 900, rate: 11.5, paid: i % 3 === 0,
    };
    doc.sales.push(sale);
    size += Buffer.byteLength(JSON.stringify(sale)) + 1;
  }
  return Buffer.from(JSON.stringify(doc));
}

// Generated farms, one per number of years, as the client would save them.
export function generatedFarms(years) {
  return years.map((y) => ({ name: `${y}y`, bytes: Buffer.from(JSON.stringify(generateFarm({ years: y }))) }));
}

// `base` with the save's number as its first key, so every save sends a document of its own.
function numbered(base, n) {
  return Buffer.concat([Buffer.from(`{"drillSave":${n},`), base.subarray(1)]);
}

// One save over a raw connection, so the drill decides how much of the body goes out. `sent`
// resolves once the given bytes are handed to the kernel; `reply` with the status, or null if the
// connection ends without one.
function startSave(body, sendBytes = body.length) {
  const socket = net.connect(PORT, '127.0.0.1');
  socket.on('error', () => {});
  const head = `POST /api/state HTTP/1.1\r\nHost: 127.0.0.1:${PORT}\r\n${ownerHeaderLines()}`
    + `Content-Length: ${body.length}\r\nConnection: close\r\n\r\n`;
  const sent = new Promise((resolve) => {
    socket.write(head);
    socket.write(body.subarray(0, sendBytes), () => resolve());
  });
  let received = '';
  socket.on('data', (d) => {
    received += d.toString('latin1');
  });
  const reply = new Promise((resolve) => {
    socket.on('close', () => {
      const m = /^HTTP\/1\.1 (\d{3})/.exec(received);
      resolve(m ? { status: Number(m[1]), body: received.slice(received.indexOf('\r\n\r\n') + 4) } : null);
    });
  });
  return { sent, reply, socket };
}

const sleepMs = (ms) => new Promise((resolve) => setTimeout(resolve, ms));

/**
 * Runs the drill. `documents` are {name, bytes} with bytes a JSON object; `kills` how many times the
 * host is killed. Returns the figures; throws at the first loss, with what was expected and found.
 */
export async function powerCutDrill({ documents, kills, seed = Date.now() % 1e9, log = () => {} }) {
  const random = randomSource(seed);
  const dir = tempDir('kavrel-power-cut-');
  const bin = stubBrowsers(dir, join(dir, 'browser.log'));
  const env = {
    ...process.env, PATH: `${bin}:${process.env.PATH}`, LOCALAPPDATA: join(dir, 'lad'), HOME: dir,
    XDG_DATA_HOME: '', XDG_CONFIG_HOME: '',
  };
  const dataDir = join(dir, 'lad', 'Trevano', 'PoultryFarm', 'data');
  useDataFolder(dataDir);
  const stateFile = join(dataDir, 'state.json');
  const tempFile = `${stateFile}.tmp`;
  const onDisk = () => (existsSync(stateFile) ? readFileSync(stateFile) : null);

  const figures = {
    seed, kills: 0, savesAcknowledged: 0, bytesAcknowledged: 0, byMoment: {}, tempLeftByKill: 0, tempPlanted: 0,
    hostStarts: 0, ms: 0,
  };
  const started = Date.now();
  // Time from the last byte sent to the reply, by document: where a kill "during the write" may land.
  const replyMs = new Map(documents.map((d) => [d.name, 20]));
  let host = null;
  let saveNo = 0;
  let acknowledged = null; // the bytes the store must hold; null: nothing stored yet

  const startHost = async () => {
    const child = spawn(HOST_BINARY, ['--run'], { env, stdio: 'ignore' });
    child.ended = new Promise((resolve) => child.on('exit', resolve));
    host = child;
    figures.hostStarts += 1;
    await waitForHost();
  };
  const fail = (what, expected, found) => {
    const shown = found === null ? 'nothing' : `${found.length} bytes from ${JSON.stringify(found.subarray(0, 40).toString())}`;
    throw new Error(`power-cut drill (seed ${seed}, kill ${figures.kills}): ${what}; expected ${expected}, found ${shown}`);
  };

  // An acknowledged save must be on disk exactly.
  const save = async (doc) => {
    const body = numbered(doc.bytes, (saveNo += 1));
    const s = startSave(body);
    await s.sent;
    const t = Date.now();
    const r = await s.reply;
    if (r?.status !== 200) fail(`save ${saveNo} (${doc.name}) was refused`, 'status 200', Buffer.from(JSON.stringify(r)));
    replyMs.set(doc.name, Math.max(1, Date.now() - t));
    const stored = onDisk();
    if (!stored?.equals(body)) fail(`save ${saveNo} (${doc.name}) is not what is stored`, `${body.length} bytes`, stored);
    acknowledged = body;
    figures.savesAcknowledged += 1;
    figures.bytesAcknowledged += body.length;
  };

  try {
    await startHost();
    for (let k = 0; k < kills; k += 1) {
      // A few ordinary saves first, some of them none at all, so kills also meet a fresh host.
      for (let i = random.below(3); i > 0; i -= 1) await save(random.pick(documents));

      const doc = random.pick(documents);
      const body = numbered(doc.bytes, (saveNo += 1));
      const moment = ['upload', 'write', 'between', 'write'][k % 4];
      let inFlight = null; // the document that may also be found after the kill
      let when = moment;
      if (moment === 'upload') {
        // Part of the body has gone out: the rest never comes, so it can never be stored.
        const s = startSave(body, random.below(body.length));
        await s.sent;
        await sleepMs(random.below(5));
      } else if (moment === 'write') {
        // The whole body has gone out: the kill lands while the host reads, checks or writes it,
        // or just after it answered.
        const s = startSave(body);
        let answered = false;
        s.reply.then((r) => {
          answered = r?.status === 200;
        });
        await s.sent;
        const delay = random.next() * replyMs.get(doc.name) * 1.3;
        await (delay < 1 ? new Promise((resolve) => setImmediate(resolve)) : sleepMs(delay));
        inFlight = body;
        if (answered) when = 'after-reply';
      }
      host.kill('SIGKILL');
      await host.ended;
      figures.kills += 1;

      const stored = onDisk();
      const previous = acknowledged === null ? stored === null : stored?.equals(acknowledged);
      if (when === 'after-reply' && !stored?.equals(inFlight)) {
        fail(`a save acknowledged before the kill (${doc.name}) was lost`, `${inFlight.length} bytes`, stored);
      }
      const outcome = previous ? 'previous' : inFlight && stored?.equals(inFlight) ? 'inFlight' : null;
      if (!outcome) {
        const expected = `${acknowledged?.length ?? 'no'} bytes${inFlight ? ` or the ${inFlight.length} in flight` : ''}`;
        fail(`a kill ${when} (${doc.name}) left a state.json that was never sent whole`, expected, stored);
      }
      figures.byMoment[when] ??= { previous: 0, inFlight: 0 };
      figures.byMoment[when][outcome] += 1;
      if (existsSync(tempFile)) {
        figures.tempLeftByKill += 1;
      } else if (when === 'upload' && existsSync(dataDir)) {
        // A host that writes the body while it arrives leaves such a torn file: the next host must
        // neither serve it nor keep it.
        writeFileSync(tempFile, body.subarray(0, random.below(body.length)));
        figures.tempPlanted += 1;
      }
      acknowledged = stored;

      await startHost();
      if (existsSync(tempFile)) fail('a new host kept the temporary file of a killed save', 'none', readFileSync(tempFile));
      const got = await request({ path: '/api/state' });
      const expected = acknowledged ?? Buffer.from('null');
      if (got.status !== 200 || !got.body.equals(expected)) {
        fail('a new host served other bytes than stored', `${expected.length} bytes`, got.body);
      }
      log(`kill ${k + 1}/${kills} ${when} ${doc.name}: ${outcome} document stored`);
    }
    // The first save after the last kill stores its document whole.
    await save(random.pick(documents));
  } finally {
    host?.kill('SIGKILL');
    await host?.ended;
    rmSync(dir, { recursive: true, force: true });
  }
  figures.ms = Date.now() - started;
  return figures;
}

function option(args, name, fallback) {
  const i = args.indexOf(name);
  return i < 0 ? fallback : args[i + 1];
}

async function main(args) {
  const kills = Number(option(args, '--kills', 200));
  const seed = Number(option(args, '--seed', Date.now() % 1e9));
  const years = option(args, '--years', null);
  const documents = [{ name: '3KB', bytes: syntheticFarm(3000) }];
  if (years) {
    documents.push(...generatedFarms(years.split(',').map(Number)));
  } else {
    documents.push({ name: '300KB', bytes: syntheticFarm(300e3) }, { name: '4MB', bytes: syntheticFarm(4e6) });
  }
  console.log(`documents: ${documents.map((d) => `${d.name}=${d.bytes.length}`).join(' ')}; seed ${seed}`);
  const figures = await powerCutDrill({ documents, kills, seed, log: (line) => console.log(line) });
  console.log(JSON.stringify(figures, null, 2));
}

if (process.argv[1] === fileURLToPath(import.meta.url)) {
  main(process.argv.slice(2)).catch((e) => {
    console.error(e.message);
    process.exit(1);
  });
}
