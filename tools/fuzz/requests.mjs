// Malformed raw requests against a running host, and the checks that nothing was lost or stored.
// Used by the long drill (tools/fuzz/request-fuzz.mjs) and its quick run in the test command
// (tests/integration/request-fuzz.test.mjs). Every case is made from (seed, index) alone, so a
// failing one can be made again and sent by itself.
import { createHash } from 'node:crypto';
import { createReadStream, existsSync, readdirSync, readFileSync } from 'node:fs';
import net from 'node:net';
import { join } from 'node:path';
import { accessKey } from '../../tests/integration/support.mjs';

const PORT = 17852;
const CRLF = '\r\n';
/** The longest body the host takes. */
export const BODY_CAP = 256 * 1024 * 1024;
const MIB = 1024 * 1024;

// mulberry32 over a mix of the seed and the index.
export function rngFor(seed, index) {
  let a = (Math.imul(seed ^ 0x9e3779b9, 0x85ebca6b) ^ Math.imul(index + 1, 0xc2b2ae35)) >>> 0;
  return () => {
    a = (a + 0x6d2b79f5) >>> 0;
    let t = a;
    t = Math.imul(t ^ (t >>> 15), t | 1);
    t ^= t + Math.imul(t ^ (t >>> 7), t | 61);
    return ((t ^ (t >>> 14)) >>> 0) / 4294967296;
  };
}

const int = (r, n) => Math.floor(r() * n);
const pick = (r, list) => list[int(r, list.length)];
const bytes = (text) => Buffer.from(text, 'latin1');
const DOCS = ['/api/state', '/api/account'];
// The host serves the documents only to requests addressed to it by name.
const HOST = 'Host: 127.0.0.1:17852';

// A body that is never valid JSON however it is cut or framed: it opens an object and an array and
// holds no closing bracket, and no line feed, so its bytes can never frame a request of their own.
function unclosedBody(r, length = 1 + int(r, 300)) {
  const alphabet = bytes('{["\\:,0123456789.eE+-truefalsenul abc\t\r\x00\x01\xff\xe0\xa6\x95');
  const out = Buffer.alloc(Math.max(length, 9));
  bytes('{"fuzz":[').copy(out);
  for (let i = 9; i < out.length; i++) out[i] = alphabet[int(r, alphabet.length)];
  return out;
}

// A complete, valid document: stored if the request carrying it ever counted as complete.
const validBody = (r) => bytes(pick(r, [`{"fuzz":${int(r, 1e6)}}`, '[]', 'null', '0', `"lost ${int(r, 1000)}"`]));

function randomBytes(r, length) {
  const out = Buffer.alloc(length);
  for (let i = 0; i < length; i++) out[i] = int(r, 256);
  return out;
}

function mutateText(r, text) {
  const b = [...bytes(text)];
  for (let n = 1 + int(r, 3); n > 0; n--) {
    const at = int(r, b.length + 1);
    switch (int(r, 4)) {
      case 0: if (at < b.length) b[at] ^= 1 << int(r, 8); break;
      case 1: b.splice(at, 0, int(r, 256)); break;
      case 2: b.splice(at, 1); break;
      default: b.splice(at, 0, ...bytes(pick(r, [' ', '\r', '\n', '\t', '\x00', '/', '%', '?', ':', 'HTTP/1.1'])));
    }
  }
  return Buffer.from(b);
}

// A request to a document carries the key of the host's user and says its body is JSON, so that what is
// tried reaches the document's own handling instead of the door.
function ownerLines(target, headers) {
  if (!DOCS.includes(target)) return [];
  const key = accessKey();
  const typed = headers.some((h) => /^content-type:/i.test(h));
  return [...(key ? [`X-Kavrel-Key: ${key}`] : []), ...(typed ? [] : ['Content-Type: application/json'])];
}

function head(method, target, headers, version = 'HTTP/1.1') {
  const lines = [...headers, ...ownerLines(target, headers)];
  return bytes(`${method} ${target} ${version}${CRLF}${lines.map((h) => h + CRLF).join('')}${CRLF}`);
}

// Each kind gives { parts: [Buffer], finish: 'end' | 'reset', expect } where `expect` names what
// the replies must show: 'refused' (a first reply that is not 2xx, or none), 'heartbeat-first' (the
// first reply is the heartbeat's 200) or 'any'. Whatever the kind, no reply may be a stored save.
const KINDS = [
  ['requestLine', 12, (r) => {
    const lines = [
      'GET', 'GET /', 'GET / HTTP/1.1 extra', 'GET  /api/heartbeat  HTTP/1.1', '/ HTTP/1.1', 'GET / HTTP/9.9',
      'GET / HTTP/1.1x', 'GET / FTP/1.0', 'get / http/1.1', 'GE(T / HTTP/1.1', 'GET /\x00 HTTP/1.1', '\x00\x01\x02',
      ' GET / HTTP/1.1', 'GET ' + '/a'.repeat(20000) + ' HTTP/1.1', 'GET http://[::1/ HTTP/1.1', 'GET % HTTP/1.1',
    ];
    const line = int(r, 2) ? pick(r, lines) : mutateText(r, 'GET /api/heartbeat HTTP/1.1').toString('latin1');
    const ending = pick(r, [
      CRLF + HOST + CRLF + CRLF, CRLF + 'Host: example.com' + CRLF + CRLF, '\n\n', '\r\r\r\r', CRLF + CRLF,
    ]);
    return { parts: [bytes(line + ending)], finish: 'end', expect: 'any' };
  }],
  ['methodVersion', 8, (r) => {
    const method = pick(r, [
      'FOO', 'get', 'P0ST', '', 'GET GET', 'X'.repeat(1 + int(r, 9000)), 'POST\x00', 'PO ST', 'POST',
    ]);
    const version = pick(r, ['HTTP/0.9', 'HTTP/2.0', 'HTTP/1.10', 'HTTP/01.1', 'HTTP/1', 'HTTP/1.1 ', 'http/1.1',
      'HTTP/1.1\x00', 'HTTP/1.2', 'HTTP/3']);
    const body = unclosedBody(r);
    return {
      parts: [head(method, pick(r, DOCS), [HOST, `Content-Length: ${body.length}`], version), body],
      finish: 'end', expect: method === 'POST' ? 'refused' : 'any',
    };
  }],
  ['hugeHeaders', 3, (r) => {
    const body = unclosedBody(r);
    const variant = int(r, 8);
    const lines = [HOST, `Content-Length: ${body.length}`];
    if (variant === 0) lines.push('X-Big: ' + 'a'.repeat(512 * 1024 + int(r, 1536 * 1024)));
    if (variant === 1) for (let i = 0; i < 20000 + int(r, 40000); i++) lines.push('X-A: b');
    if (variant === 2) lines.push(`Content-Length: ${body.length + 1 + int(r, 9)}`);
    if (variant === 3) lines.push('Transfer-Encoding: chunked');
    if (variant === 4) for (let i = 0; i < 100; i++) lines.push('Host: y');
    if (variant === 5) {
      lines.push(pick(r, ['NoColon', 'Bad Name: v', 'X-Nul: a\x00b', ' folded: v', ': empty', 'X:\x7f']));
    }
    if (variant === 6) lines.push('X-Fold: a', ' b');
    if (variant === 7) for (let i = 0; i < 3000; i++) lines.push(`X-${i}: ${'v'.repeat(400)}`);
    return { parts: [head('POST', pick(r, DOCS), lines), body], finish: 'end', expect: 'refused' };
  }],
  ['chunked', 12, (r) => {
    // Valid JSON in the chunks: only the framing decides that nothing may be stored.
    const data = int(r, 2) ? validBody(r) : unclosedBody(r);
    const size = pick(r, ['zz', '-5', '-0', 'ffffffffffffffffffffff', '0x10', '2000001', '80000000', ' 5', '5 ', '',
      `${data.length.toString(16)};ext="${'e'.repeat(int(r, 200))}`, '+5', '1_0',
      `${(data.length + 1 + int(r, 50)).toString(16)}`]);
    const tail = pick(r, ['', CRLF, '0' + CRLF, `${CRLF}0${CRLF}`, `${CRLF}x${CRLF}${CRLF}`, 'garbage']);
    return {
      parts: [head('POST', pick(r, DOCS), [HOST, 'Transfer-Encoding: chunked']), bytes(size + CRLF), data, bytes(tail)],
      finish: 'end', expect: 'refused',
    };
  }],
  ['contentLength', 12, (r) => {
    const valid = int(r, 2) === 0;
    const body = valid ? validBody(r) : unclosedBody(r);
    // With valid JSON the declared length is unreadable or longer than what is sent, however it is read.
    const lengths = ['-1', 'abc', `+${body.length + 1}`, '99999999999999999999', '1e3', '', '0x10',
      `${BODY_CAP + 1 + int(r, 1000)}`, `${body.length + 1 + int(r, 100000)}`, ` ${body.length + 1}`,
      `${body.length + 1}x`, `${body.length + 1}, ${body.length + 1}`];
    if (!valid) lengths.push(`${int(r, body.length)}`, `${body.length}, ${body.length}`, `${body.length}, 1`);
    return {
      parts: [head('POST', pick(r, DOCS), [HOST, `Content-Length: ${pick(r, lengths)}`]), body],
      finish: 'end', expect: 'refused',
    };
  }],
  ['hugeLength', 1, (r) => {
    // A declared body near the limit that never comes: the host must not keep what it set aside.
    const body = validBody(r);
    const length = BODY_CAP - int(r, 8 * MIB);
    const parts = [head('POST', pick(r, DOCS), [HOST, `Content-Length: ${length}`]), body];
    return { parts, finish: pick(r, ['end', 'reset']), expect: 'refused' };
  }],
  ['earlyClose', 15, (r) => {
    const body = int(r, 2) ? validBody(r) : unclosedBody(r);
    const whole = Buffer.concat([head('POST', pick(r, DOCS), [HOST, `Content-Length: ${body.length}`]), body]);
    // Cut strictly before the last byte: a complete request may be stored, a cut one never.
    return { parts: [whole.subarray(0, int(r, whole.length))], finish: pick(r, ['end', 'reset']), expect: 'any' };
  }],
  ['pipelined', 20, (r) => {
    const garbage = pick(r, [
      () => randomBytes(r, 1 + int(r, 2000)),
      () => mutateText(r, `POST /api/state HTTP/1.1${CRLF}Content-Length: 3${CRLF}${CRLF}{}x`),
      () => bytes(`GET / HTTP/1.1${CRLF}${HOST}${CRLF}`),
      () => Buffer.concat([head('POST', pick(r, DOCS), ['Transfer-Encoding: chunked']), bytes('zz' + CRLF)]),
      () => bytes(`${CRLF}${CRLF}${CRLF}`),
    ])();
    const parts = [head('GET', '/api/heartbeat', [HOST]), garbage];
    return { parts, finish: 'end', expect: 'heartbeat-first', requests: 2 };
  }],
  ['documentPost', 17, (r) => {
    const body = pick(r, [
      () => unclosedBody(r), () => Buffer.alloc(0), () => bytes('{}x'), () => bytes('\xef\xbb\xbf{}'),
      () => bytes('[1,]'), () => bytes('{}\x00'), () => bytes('['.repeat(10001) + ']'.repeat(10001))])();
    // A valid document from another site, or from a page that names the host differently, is refused too.
    const foreign = int(r, 8) === 0;
    const sent = foreign ? validBody(r) : body;
    const hostLine = foreign ? pick(r, ['Host: example.com', 'Host: 127.0.0.1.nip.io:17852']) : HOST;
    const lines = [hostLine, `Content-Length: ${sent.length}`];
    if (foreign && int(r, 2)) lines.splice(0, 1, HOST, 'Origin: http://example.com');
    if (int(r, 4) === 0) lines.push('Expect: 100-continue');
    return { parts: [head('POST', pick(r, DOCS), lines), sent], finish: 'end', expect: 'refused' };
  }],
];
const TOTAL_WEIGHT = KINDS.reduce((sum, [, w]) => sum + w, 0);

export function makeCase(seed, index) {
  const r = rngFor(seed, index);
  let roll = int(r, TOTAL_WEIGHT);
  for (const [kind, weight, make] of KINDS) {
    if (roll < weight) return { kind, index, requests: 1, ...make(r) };
    roll -= weight;
  }
  throw new Error('unreachable');
}

function statusOf(text) {
  const m = /^HTTP\/1\.[01] (\d{3})/.exec(text);
  return m ? Number(m[1]) : null;
}

// The final reply's status of the first request, passing over an interim 100 Continue.
function firstStatus(text) {
  let rest = text;
  for (;;) {
    const status = statusOf(rest);
    if (status !== 100) return status;
    rest = rest.slice(rest.indexOf('\r\n\r\n') + 4);
  }
}

// What was wrong with a case's outcome, or null.
function judge(c, text, closed) {
  if (text.includes('{"ok":true}')) return 'a save was accepted';
  if (!closed) return 'the host kept the connection open';
  const status = firstStatus(text);
  if (c.expect === 'refused' && status !== null && status < 300) return `first reply ${status}`;
  if (c.expect === 'heartbeat-first' && (status !== 200 || !/\r\n\r\nok/.test(text))) return `first reply ${status}`;
  return null;
}

// Sends one case on a connection of its own. Resolves with { text, closed } once the host has closed
// the connection, or after `deadlineMs`; a reset case does not wait.
function send(c, deadlineMs) {
  return new Promise((resolve) => {
    const socket = net.connect(PORT, '127.0.0.1');
    const chunks = [];
    let settled = false;
    const done = (closed) => {
      if (settled) return;
      settled = true;
      clearTimeout(timer);
      socket.destroy();
      resolve({ text: Buffer.concat(chunks).toString('latin1'), closed });
    };
    const timer = setTimeout(() => done(false), deadlineMs);
    socket.on('data', (d) => chunks.push(d));
    socket.on('error', () => {}); // a reset by the host after a refusal is an answer too
    socket.on('close', () => done(true));
    socket.on('connect', () => {
      for (const part of c.parts) socket.write(part);
      if (c.finish === 'reset') {
        socket.resetAndDestroy();
        done(true);
      } else {
        socket.end();
      }
    });
  });
}

// Slow senders: a header dripped a byte at a time must be cut off by the header deadline (5 s after
// its first byte, with no 200), while a body dripped just as slowly must still be read and judged.
async function slowHeader(stepMs) {
  const socket = net.connect(PORT, '127.0.0.1');
  const text = bytes(`GET /api/heartbeat HTTP/1.1${CRLF}${HOST}${CRLF}X-Slow: ${'s'.repeat(100)}${CRLF}${CRLF}`);
  const received = [];
  let closedAt = null;
  socket.on('data', (d) => received.push(d));
  socket.on('error', () => {});
  const closed = new Promise((resolve) => socket.on('close', () => resolve((closedAt = Date.now()))));
  await new Promise((resolve) => socket.once('connect', resolve));
  const start = Date.now();
  for (let i = 0; i < text.length && closedAt === null && Date.now() - start < 12000; i++) {
    socket.write(text.subarray(i, i + 1));
    await new Promise((resolve) => setTimeout(resolve, stepMs));
  }
  await Promise.race([closed, new Promise((resolve) => setTimeout(resolve, 3000))]);
  socket.destroy();
  const reply = Buffer.concat(received).toString('latin1');
  if (closedAt === null) return 'a slow header was never cut off';
  const after = (closedAt - start) / 1000;
  if (after < 4.5 || after > 7.5) return `a slow header was cut off after ${after.toFixed(1)} s`;
  if (statusOf(reply) === 200) return 'a slow header was answered 200';
  return null;
}

async function slowBody(stepMs) {
  const socket = net.connect(PORT, '127.0.0.1');
  const body = bytes('{"slow":[1,2,'); // never valid
  const received = [];
  socket.on('data', (d) => received.push(d));
  socket.on('error', () => {});
  const closed = new Promise((resolve) => socket.on('close', resolve));
  await new Promise((resolve) => socket.once('connect', resolve));
  socket.write(head('POST', '/api/state', [HOST, `Content-Length: ${body.length}`]));
  for (let i = 0; i < body.length; i++) {
    await new Promise((resolve) => setTimeout(resolve, stepMs));
    socket.write(body.subarray(i, i + 1));
  }
  socket.end();
  await Promise.race([closed, new Promise((resolve) => setTimeout(resolve, 5000))]);
  socket.destroy();
  const status = statusOf(Buffer.concat(received).toString('latin1'));
  return status === 400 ? null : `a slow body got ${status ?? 'no reply'} instead of 400`;
}

// Runs cases [0, count) of `seed`, `concurrency` at a time, with `slow` slow senders of each kind
// alongside. Resolves with the figures and the failures (at most `keep` of them kept in full).
export async function fuzzRequests({
  seed, count, concurrency = 8, slow = 2, deadlineMs = 20000, keep = 20, onProgress,
}) {
  const stats = { cases: 0, requests: 0, byKind: {}, statuses: {}, failures: 0, examples: [] };
  const fail = (what, c) => {
    stats.failures++;
    if (stats.examples.length < keep) stats.examples.push({ what, ...(c ? { kind: c.kind, index: c.index } : {}) });
  };
  const slowRuns = [];
  for (let i = 0; i < slow; i++) {
    slowRuns.push(slowHeader(400 + 100 * (i % 4)).then((e) => e && fail(e)));
    slowRuns.push(slowBody(700).then((e) => e && fail(e)));
  }
  let next = 0;
  const worker = async () => {
    while (next < count) {
      const c = makeCase(seed, next++);
      const { text, closed } = await send(c, deadlineMs);
      stats.cases++;
      stats.requests += c.requests;
      stats.byKind[c.kind] = (stats.byKind[c.kind] ?? 0) + 1;
      const status = firstStatus(text) ?? 'none';
      stats.statuses[status] = (stats.statuses[status] ?? 0) + 1;
      // A reset case does not wait for the host, so only what did come back is judged.
      const saved = text.includes('{"ok":true}');
      const problem = c.finish === 'reset' ? (saved ? 'a save was accepted' : null) : judge(c, text, closed);
      if (problem) fail(problem, c);
      if (onProgress && stats.cases % 10000 === 0) onProgress(stats);
    }
  };
  await Promise.all(Array.from({ length: concurrency }, worker));
  await Promise.all(slowRuns);
  return stats;
}

// VmRSS and VmHWM of a process, in KiB.
export function memoryOf(pid) {
  const status = readFileSync(`/proc/${pid}/status`, 'utf8');
  const field = (name) => Number(new RegExp(`^${name}:\\s+(\\d+) kB`, 'm').exec(status)[1]);
  return { rss: field('VmRSS'), peak: field('VmHWM') };
}

// What the data folder holds: each document's bytes (or null) and any leftover temporary files.
export function storeContents(dataDir) {
  const read = (name) => (existsSync(join(dataDir, name)) ? readFileSync(join(dataDir, name)) : null);
  return {
    state: read('state.json'),
    account: read('account.json'),
    temporary: existsSync(dataDir) ? readdirSync(dataDir).filter((n) => n.endsWith('.tmp')) : [],
  };
}

// ---- Bodies at the size limit. Each is valid JSON of an exact length, made piece by piece as it is sent,
// so neither side holds it whole: `[d,d,...,d ]` with a digit of its own, so no two cases send the same bytes.

function* jsonOfLength(length, digit) {
  const pattern = Buffer.alloc(MIB, `${digit},`);
  const pad = (length - 3) % 2; // the pairs fill an even stretch; one space makes up an odd one
  let middle = length - 3 - pad;
  yield Buffer.from('[');
  for (; middle > 0; middle -= Math.min(middle, MIB)) yield pattern.subarray(0, Math.min(middle, MIB));
  yield Buffer.from(`${digit}${' '.repeat(pad)}]`);
}

// A case's body, ending `cutShort` bytes early; with `chunked`, each piece framed as a chunk.
function* framedBody({ size, digit, chunked, cutShort }) {
  let left = size - cutShort;
  for (const piece of jsonOfLength(size, digit)) {
    if (left <= 0) return;
    const part = piece.subarray(0, Math.min(piece.length, left));
    left -= part.length;
    yield chunked ? Buffer.concat([bytes(part.length.toString(16) + CRLF), part, bytes(CRLF)]) : part;
  }
  if (chunked && cutShort === 0) yield bytes(`0${CRLF}${CRLF}`);
}

const FRAMINGS = ['announced', 'chunked', 'cut short'];
const limitCaseName = (c) => (c.framing === 'cut short' && c.chunked ? 'cut short (chunked)' : c.framing);

/**
 * The size-limit cases: a size just under, at and just over the limit, each with every framing, or with
 * `everyFraming` false with one framing each (a different one for each size, the framings taking turns by round).
 */
export function limitCases(seed, round = 0, everyFraming = true) {
  const r = rngFor(seed, 1e6 + round);
  const sizes = [BODY_CAP - 1 - int(r, 64), BODY_CAP, BODY_CAP + 1 + int(r, 64)];
  const framings = (i) => (everyFraming ? FRAMINGS : [FRAMINGS[(i + round) % FRAMINGS.length]]);
  return sizes.flatMap((size, i) =>
    framings(i).map((framing, k) => ({
      size, framing, digit: 1 + ((i * 3 + k + round) % 9),
      // A cut body stops somewhere in its last MiB, with or without its chunk framing.
      cutShort: framing === 'cut short' ? 1 + int(r, MIB) : 0,
      chunked: framing === 'chunked' || (framing === 'cut short' && int(r, 2) === 1),
    })),
  );
}

async function fileHash(file) {
  const hash = createHash('sha256');
  for await (const piece of createReadStream(file)) hash.update(piece);
  return hash.digest('hex');
}

// Sends one size-limit case, waiting for the socket to drain between pieces, and stops sending once the host
// has answered or closed. Resolves with the reply's status (null for none) and the hash of the whole body.
function sendLimitCase(c, path) {
  return new Promise((resolve) => {
    const socket = net.connect(PORT, '127.0.0.1');
    const received = [];
    const hash = createHash('sha256');
    let closed = false;
    socket.on('data', (d) => received.push(d));
    socket.on('error', () => {}); // the host may reset a body it already refused
    socket.on('close', () => {
      closed = true;
      socket.emit('drain');
      resolve({ status: firstStatus(Buffer.concat(received).toString('latin1')), hash: hash.digest('hex') });
    });
    socket.on('connect', async () => {
      const framing = c.chunked ? 'Transfer-Encoding: chunked' : `Content-Length: ${c.size}`;
      socket.write(head('POST', path, [HOST, 'Content-Type: application/json', framing]));
      for (const piece of jsonOfLength(c.size, c.digit)) hash.update(piece);
      for (const piece of framedBody(c)) {
        if (closed || received.length > 0) break;
        if (!socket.write(piece)) await new Promise((go) => socket.once('drain', go));
      }
      if (!closed) socket.end();
    });
  });
}

/**
 * Sends the size-limit cases of `rounds` rounds to `path`, one at a time, and checks each outcome in the data
 * folder: a whole body up to the limit is stored byte for byte; a longer one or a cut one is refused and leaves
 * the stored document and no temporary file. Resolves with one line per case and the failures.
 */
export async function limitBodies({ seed, dataDir, rounds = 1, everyFraming = true, path = '/api/state', onCase }) {
  const file = join(dataDir, path === '/api/state' ? 'state.json' : 'account.json');
  const results = [];
  const failures = [];
  for (let round = 0; round < rounds; round++) {
    for (const c of limitCases(seed, round, everyFraming)) {
      const before = existsSync(file) ? await fileHash(file) : null;
      const started = Date.now();
      const { status, hash } = await sendLimitCase(c, path);
      const ms = Date.now() - started;
      const fits = c.size <= BODY_CAP && c.framing !== 'cut short';
      const after = existsSync(file) ? await fileHash(file) : null;
      const short = c.cutShort ? `, ${c.cutShort} short` : '';
      const what = `${limitCaseName(c)} ${c.size} bytes (${c.size - BODY_CAP} from the limit${short})`;
      if (fits && (status !== 200 || after !== hash)) failures.push(`${what}: ${status}, not stored whole`);
      if (!fits && status !== null && status < 300) failures.push(`${what}: answered ${status}`);
      if (!fits && after !== before) failures.push(`${what}: the stored document changed`);
      if (storeContents(dataDir).temporary.length) failures.push(`${what}: a temporary file was left`);
      const line = { ...c, name: limitCaseName(c), status, ms, stored: after === hash };
      results.push(line);
      onCase?.(line);
    }
  }
  return { results, failures };
}
