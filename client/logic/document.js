// The farm state document: its shape, the value lists the forms offer, the repair that runs before every save
// and after every load, and what counts as a farm document at all.
import { demoSettings, seed } from './demo.js';

/**
 * @typedef {object} Settings
 * @property {string} businessName
 * @property {string} tagline
 * @property {string} address
 * @property {string} owner
 * @property {string} phone
 * @property {string} whatsapp
 * @property {string} email
 * @property {string} website
 * @property {string} tradeLicense
 * @property {string} invoiceNote
 * @property {string} logo          data URL or URL; '' means DEFAULT_LOGO
 * @property {number} lowFeed       limit for feed items whose own minStock is 0 or empty
 * @property {number} lowMedicine   limit for medicines whose own minStock is 0 or empty
 * @property {number} mortalityAlert a day's mortality at or above this is flagged
 *
 * A field ending in Id refers to a record of another collection; the field beside it (shed, batch, feed, ...)
 * keeps a copy of that record's name or number taken when this record was saved.
 *
 * @typedef {{id: string, name: string, type: string, capacity: number, status: string, note: string}} Shed
 * @typedef {object} Batch
 * @property {string} id
 * @property {string} batchNo
 * @property {string} shedId
 * @property {string} shed
 * @property {string} type
 * @property {string} breed
 * @property {string} startDate
 * @property {number} initialBirds
 * @property {number} buyRate
 * @property {number} targetDays
 * @property {string} status
 * @property {string} photo    data URL or ''
 * @property {string} note
 * @typedef {{id: string, date: string, batchId: string, batch: string, supplierId: string, supplier: string,
 *   birds: number, rate: number, total: number, paid: number, note: string}} ChickPurchase
 * @typedef {{id: string, name: string, brand: string, unit: string, openingStock: number, minStock: number,
 *   note: string}} Feed
 * @typedef {{id: string, date: string, feedId: string, feed: string, supplierId: string, supplier: string,
 *   quantity: number, rate: number, total: number, paid: number, note: string}} FeedPurchase
 * @typedef {{id: string, date: string, batchId: string, batch: string, feedId: string, feed: string,
 *   quantity: number, note: string}} FeedUse
 * @typedef {{id: string, name: string, category: string, unit: string, openingStock: number, minStock: number,
 *   expiry: string, note: string}} Medicine
 * @typedef {{id: string, date: string, medicineId: string, medicine: string, supplierId: string, supplier: string,
 *   quantity: number, rate: number, total: number, paid: number, note: string}} MedicinePurchase
 * @typedef {{id: string, date: string, batchId: string, batch: string, medicineId: string, medicine: string,
 *   quantity: number, reason: string, doctor: string, note: string}} Treatment
 * @typedef {{id: string, date: string, batchId: string, batch: string, mortality: number, cull: number,
 *   avgWeight: number, feedKg: number, waterLitres: number, temp: number, note: string}} DailyRecord
 * @typedef {{id: string, date: string, batchId: string, batch: string, total: number, broken: number,
 *   saleable: number, note: string}} EggRecord
 * @typedef {{id: string, invoice: string, date: string, category: string, batchId: string, batch: string,
 *   customerId: string, customer: string, quantity: number, unit: string, rate: number, total: number,
 *   paid: number, note: string}} Sale
 * @typedef {{id: string, name: string, phone: string, address: string, note: string}} Customer
 * @typedef {{id: string, name: string, phone: string, address: string, type: string, note: string}} Supplier
 * @typedef {{id: string, date: string, type: 'customer'|'supplier', partyId: string, party: string,
 *   amount: number, method: string, note: string}} Payment
 * @typedef {{id: string, date: string, category: string, title: string, amount: number, note: string}} Expense
 *
 * @typedef {object} FarmDoc
 * @property {1} version
 * @property {Settings} settings
 * @property {Shed[]} sheds
 * @property {Batch[]} batches
 * @property {ChickPurchase[]} chickPurchases
 * @property {Feed[]} feeds
 * @property {FeedPurchase[]} feedPurchases
 * @property {FeedUse[]} feedUsage
 * @property {Medicine[]} medicines
 * @property {MedicinePurchase[]} medicinePurchases
 * @property {Treatment[]} treatments
 * @property {DailyRecord[]} daily
 * @property {EggRecord[]} eggs
 * @property {Sale[]} sales
 * @property {Customer[]} customers
 * @property {Supplier[]} suppliers
 * @property {Payment[]} payments
 * @property {Expense[]} expenses
 */

/** The record collections, in the order the document keeps them. */
export const COLLECTIONS = Object.freeze([
  'sheds',
  'batches',
  'chickPurchases',
  'feeds',
  'feedPurchases',
  'feedUsage',
  'medicines',
  'medicinePurchases',
  'treatments',
  'daily',
  'eggs',
  'sales',
  'customers',
  'suppliers',
  'payments',
  'expenses',
]);

/** Identifier prefix of each collection, for uid(PREFIX.sheds). */
export const PREFIX = Object.freeze({
  sheds: 'SH',
  batches: 'B',
  chickPurchases: 'CP',
  feeds: 'F',
  feedPurchases: 'FP',
  feedUsage: 'FU',
  medicines: 'M',
  medicinePurchases: 'MP',
  treatments: 'T',
  daily: 'D',
  eggs: 'E',
  sales: 'S',
  customers: 'C',
  suppliers: 'SP',
  payments: 'P',
  expenses: 'X',
});

/** Prefix of the local account's salt. */
export const SALT_PREFIX = 'SALT';

/** The logo shown while settings.logo is empty. */
export const DEFAULT_LOGO = 'brand-logo.webp';

// Values with a meaning of their own elsewhere in the program.
export const SHED_IN_USE = 'চালু'; // only sheds in use count toward the capacity figure
export const BATCH_FINISHED = 'শেষ'; // finished batches are left out of live-bird totals
export const SALE_LIVE_BIRDS = 'লাইভ মুরগী'; // reduces the live birds of the sale's batch
export const SALE_EGGS = 'ডিম'; // reduces the farm's egg stock
export const LAYER = 'লেয়ার'; // the egg form proposes the first batch of this type
export const PAYMENT_FROM_CUSTOMER = 'customer';
export const PAYMENT_TO_SUPPLIER = 'supplier';

// The choices each form offers, in the order it offers them. Stored records may hold other values.
export const FLOCK_TYPES = Object.freeze(['ব্রয়লার', LAYER, 'সোনালী', 'কক', 'মিক্সড']);
export const SHED_STATUSES = Object.freeze([SHED_IN_USE, 'বন্ধ', 'মেরামত']);
export const BATCH_STATUSES = Object.freeze(['চলমান', 'বিক্রয়ের জন্য প্রস্তুত', BATCH_FINISHED, 'স্থগিত']);
export const FEED_UNITS = Object.freeze(['কেজি', 'বস্তা', 'টন']);
export const MEDICINE_CATEGORIES = Object.freeze([
  'ভ্যাকসিন',
  'অ্যান্টিবায়োটিক',
  'ভিটামিন',
  'মিনারেল',
  'ডিসইনফেকট্যান্ট',
  'অন্যান্য',
]);
export const SALE_CATEGORIES = Object.freeze([
  SALE_LIVE_BIRDS,
  SALE_EGGS,
  'মুরগীর মাংস',
  'বর্জ্য/লিটার',
  'খালি বস্তা',
  'অন্যান্য',
]);
export const SALE_UNITS = Object.freeze(['পাখি', 'টি', 'কেজি', 'ট্রে', 'বস্তা', 'অন্যান্য']);
export const SUPPLIER_TYPES = Object.freeze(['হ্যাচারি', 'ফিড', 'ওষুধ/ভ্যাকসিন', 'সরঞ্জাম', 'অন্যান্য']);
export const PAYMENT_TYPES = Object.freeze([PAYMENT_FROM_CUSTOMER, PAYMENT_TO_SUPPLIER]);
export const PAYMENT_METHODS = Object.freeze(['ক্যাশ', 'বিকাশ', 'নগদ', 'ব্যাংক', 'অন্যান্য']);
export const EXPENSE_CATEGORIES = Object.freeze([
  'বিদ্যুৎ',
  'কর্মচারী',
  'গ্যাস/জ্বালানি',
  'পরিবহন',
  'শেড মেরামত',
  'লিটার/বিছানা',
  'জীবাণুনাশক',
  'পানি',
  'ভাড়া',
  'অন্যান্য',
]);

/**
 * @param {unknown} v
 * @returns {v is Record<string, any>}
 */
const isPlainObject = (v) => typeof v === 'object' && v !== null && !Array.isArray(v);

/**
 * Repairs a loaded or about-to-be-saved document and returns it. An object is repaired in place (keys this
 * program does not know stay as they are); anything else, an array included, is replaced by a demo farm.
 * The settings gain every demo key they lack (a stored key wins even when empty), and every collection that
 * is not an array becomes an empty one. Records are not examined.
 * @param {unknown} doc
 * @returns {FarmDoc}
 */
export function normalize(doc) {
  // An array would pass as an object, but JSON would then drop every named key and save a bare [].
  if (!isPlainObject(doc)) return seed();
  doc.version = 1;
  doc.settings = { ...demoSettings(), ...(isPlainObject(doc.settings) ? doc.settings : {}) };
  for (const key of COLLECTIONS) {
    if (!Array.isArray(doc[key])) doc[key] = [];
  }
  return /** @type {FarmDoc} */ (doc);
}

/**
 * Whether a document read from storage or from a backup file is a farm that may become the farm in memory: an
 * object with a settings object and a batches list, and in every list it has only records (objects). A
 * collection that is not a list is emptied by normalize, but a null or a text among the records would break
 * every page that lists them, and would be stored so. Anything else leaves the farm as it is.
 * @param {unknown} doc
 */
export function isFarm(doc) {
  if (!isPlainObject(doc) || !isPlainObject(doc.settings) || !Array.isArray(doc.batches)) return false;
  return COLLECTIONS.every((key) => !Array.isArray(doc[key]) || doc[key].every(isPlainObject));
}

// A farm nests three levels deep (the document, a list, a record) and a little more where a record holds a list.
// A backup nested far deeper is no farm: the browser could not write it out again, nor the host take it.
const BACKUP_DEPTH = 1000;

/**
 * Whether no list or object in `value` lies more than `max` levels deep (`value` itself is the first level).
 * Walks without recursion, so a file nested beyond the call stack is measured too.
 * @param {unknown} value
 * @param {number} max
 */
export function nestedWithin(value, max) {
  const open = [];
  const depths = [];
  if (value && typeof value === 'object') open.push(value), depths.push(1);
  while (open.length) {
    const node = open.pop();
    const depth = depths.pop();
    if (depth > max) return false;
    if (Array.isArray(node)) {
      for (let i = 0; i < node.length; i++) {
        const child = node[i];
        if (child && typeof child === 'object') open.push(child), depths.push(depth + 1);
      }
    } else {
      for (const key in node) {
        const child = node[key];
        if (child && typeof child === 'object') open.push(child), depths.push(depth + 1);
      }
    }
  }
  return true;
}

/**
 * Whether a backup file's value may be restored: a farm (isFarm) nested no deeper than one the program can save.
 * @param {unknown} doc
 */
export const isBackup = (doc) => isFarm(doc) && nestedWithin(doc, BACKUP_DEPTH);
