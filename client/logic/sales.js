// Sales as the sales page lists them, the sale form proposes and saves them and the invoice prints one.
// Document in, plain values out.
import { num, today } from './values.js';
import { esc, fmtDate, money, qty } from './format.js';
import { farmFigures } from './derived.js';
import { SALE_EGGS, SALE_LIVE_BIRDS, SALE_UNITS } from './document.js';
import { NUMBER, TEXT, batchNo, fromForm, nameOf } from './record.js';

/** @typedef {import('./document.js').FarmDoc} FarmDoc */
/** @typedef {import('./document.js').Sale} Sale */
/** @typedef {import('./document.js').Settings} Settings */
/** @typedef {import('./derived.js').FarmFigures} FarmFigures */

export const TOO_FEW_BIRDS = 'এই ব্যাচে পর্যাপ্ত মুরগী নেই';
export const TOO_FEW_EGGS = 'পর্যাপ্ত ডিম স্টক নেই';

/** The invoice number of the n-th sale: "PF-" and n with at least four digits ("PF-0003", "PF-12345"). */
export const invoiceNumber = (n) => `PF-${String(n).padStart(4, '0')}`;

/**
 * The invoice number a new sale proposes: the one after the number of sales, or, while a sale already carries
 * that number, the next free one after it. Counting alone would hand out a number again after a delete (sales
 * PF-0001 to PF-0003 less the second propose PF-0003 once more), so the numbers in use are looked up, from one
 * set made in one pass.
 * @param {FarmDoc} doc
 */
export function proposeInvoice(doc) {
  const taken = new Set();
  for (const s of doc.sales) taken.add(String(s.invoice ?? '').trim());
  let n = doc.sales.length + 1;
  while (taken.has(invoiceNumber(n))) n += 1;
  return invoiceNumber(n);
}

/**
 * What a new sale's form starts from: the proposed invoice, today, a live-bird sale in birds, the first batch
 * and the first customer (or none), and zeros.
 * @param {FarmDoc} doc
 * @param {string} [day]  today's date
 */
export function saleDefaults(doc, day = today()) {
  return {
    invoice: proposeInvoice(doc),
    date: day,
    category: SALE_LIVE_BIRDS,
    batchId: doc.batches[0]?.id ?? '',
    customerId: doc.customers[0]?.id ?? '',
    quantity: 0,
    unit: SALE_UNITS[0],
    rate: 0,
    paid: 0,
    note: '',
  };
}

/** What a sale still owes: its total less what was paid, negative when more was paid. */
export const saleDue = (s) => num(s.total) - num(s.paid);

/**
 * The list rows, in stored order; each from its own record alone.
 * @param {FarmDoc} doc
 */
export function saleRows(doc) {
  return doc.sales.map(saleRow);
}

/**
 * A sale's list row.
 * @param {Sale} s
 */
export function saleRow(s) {
  return {
    id: s.id,
    invoice: s.invoice,
    date: s.date,
    category: s.category,
    batch: s.batch || '—',
    customer: s.customer,
    quantity: s.quantity,
    unit: s.unit,
    rate: s.rate,
    total: s.total,
    paid: s.paid,
    due: saleDue(s),
  };
}

/**
 * The sale to store: the stored record with the form's values over it, so fields the form does not show
 * survive. The total is quantity × rate, unrounded; the batch number and the customer's name are copied from
 * the chosen records now, empty when there is none. Whether the stock allows it is `saleRefusal`.
 * @param {FarmDoc} doc
 * @param {Partial<Sale>|undefined} old
 * @param {{get(name: string): unknown}} form  the form's values by field name
 * @param {string} id
 * @returns {Sale}
 */
export function saleRecord(doc, old, form, id) {
  return fromForm(old, form, {
    id,
    invoice: TEXT,
    date: TEXT,
    category: TEXT,
    batchId: TEXT,
    batch: (r) => batchNo(doc, r.batchId),
    customerId: TEXT,
    customer: (r) => nameOf(doc.customers, r.customerId),
    quantity: NUMBER,
    unit: TEXT,
    rate: NUMBER,
    total: (r) => r.quantity * r.rate,
    paid: NUMBER,
    note: TEXT,
  });
}

/**
 * The most birds a live-bird sale may take from the batch `batchId`: its live birds now, plus what the edited
 * sale `old` took from that same batch as a live-bird sale, since the live birds already count those as gone.
 * @param {Partial<Sale>|undefined} old
 * @param {string} batchId
 * @param {FarmFigures} fig  the figures of the farm before this save
 */
export function birdsAvailable(old, batchId, fig) {
  const ownBirds = old?.category === SALE_LIVE_BIRDS && old.batchId === batchId ? num(old.quantity) : 0;
  return fig.batchBirds(batchId) + ownBirds;
}

/**
 * The most eggs an egg sale may take: the farm's egg stock now, plus what the edited sale took when it was an
 * egg sale already. Eggs are one pool for the whole farm, whatever batch a sale names.
 * @param {Partial<Sale>|undefined} old
 * @param {FarmFigures} fig  the figures of the farm before this save
 */
export function eggsAvailable(old, fig) {
  return fig.eggStock() + (old?.category === SALE_EGGS ? num(old.quantity) : 0);
}

/**
 * Why the sale `rec` cannot be stored, or '' when it can. A live-bird sale with a batch must fit the batch's
 * live birds and an egg sale the egg stock, whatever its unit: the quantity counts as birds or single eggs.
 * Taking all that is left is allowed. A live-bird sale without a batch, and every other category, draw on no
 * stock and are never refused.
 * @param {FarmDoc} doc
 * @param {Partial<Sale>|undefined} old  the stored sale when editing
 * @param {Sale} rec  the sale about to be stored
 * @param {FarmFigures} [fig]  the figures of doc as it was before this save
 */
export function saleRefusal(doc, old, rec, fig = farmFigures(doc)) {
  const quantity = num(rec.quantity);
  if (rec.category === SALE_LIVE_BIRDS && rec.batchId) {
    if (quantity > birdsAvailable(old, rec.batchId, fig)) return TOO_FEW_BIRDS;
  }
  if (rec.category === SALE_EGGS && quantity > eggsAvailable(old, fig)) return TOO_FEW_EGGS;
  return '';
}

/** How long the invoice window waits before its print dialog opens, so its logo can load first. */
export const PRINT_DELAY_MS = 350;

const INVOICE_STYLE = `body{font-family:Arial,"Noto Sans Bengali",sans-serif;padding:30px;color:#111}
.head{display:flex;align-items:center;gap:16px;border-bottom:2px solid #166534;padding-bottom:14px;margin-bottom:18px}
.head img{width:82px;height:82px;object-fit:contain;border-radius:12px}
table{width:100%;border-collapse:collapse}
th,td{border:1px solid #bbb;padding:9px}
th{width:32%;text-align:left;background:#f5f5f5}
.note{margin-top:18px;padding:10px;border:1px solid #ddd;font-size:11px}`;

/**
 * The printable invoice of one sale as a whole page: the farm's logo, name, tagline, address and phone, the
 * sale's nine lines and the settings' invoice note, then a script that opens the print dialog PRINT_DELAY_MS
 * later. Every value from the farm is escaped, the logo's address too.
 * @param {Partial<Sale>} sale
 * @param {Partial<Settings>} settings
 * @param {string} logo  the logo's address
 */
export function invoicePage(sale, settings, logo) {
  const s = settings ?? {};
  const lines = [
    ['তারিখ', fmtDate(sale.date)],
    ['ক্রেতা', esc(sale.customer)],
    ['বিক্রয়', esc(sale.category)],
    ['ব্যাচ', sale.batch ? esc(sale.batch) : '—'],
    ['পরিমাণ', `${qty(sale.quantity)} ${esc(sale.unit)}`],
    ['দর', money(sale.rate)],
    ['মোট', money(sale.total)],
    ['পরিশোধ', money(sale.paid)],
    ['বাকি', money(saleDue(sale))],
  ];
  const note = String(s.invoiceNote ?? '');
  return `<!doctype html>
<html lang="bn"><head><meta charset="utf-8"><title>${esc(sale.invoice)}</title>
<style>${INVOICE_STYLE}</style></head>
<body>
<div class="head"><img src="${esc(logo)}" alt="লোগো"><div>
<h2>${esc(s.businessName)}</h2>
<p>${esc(s.tagline)}</p>
<p>${esc(s.address)}<br>${esc(s.phone)}</p>
</div></div>
<h3>বিক্রয় চালান ${esc(sale.invoice)}</h3>
<table>${lines.map(([label, value]) => `<tr><th>${label}</th><td>${value}</td></tr>`).join('')}</table>
${note.trim() ? `<div class="note">${esc(note)}</div>` : ''}
<script>setTimeout(function () { window.print(); }, ${PRINT_DELAY_MS});</script>
</body></html>`;
}
