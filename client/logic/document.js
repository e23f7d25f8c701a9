// The farm state document: its shape, the value lists the forms offer, the demo farm and the repair that runs
// before every save and after every load.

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

/** Owner and phone of the demo farm; the settings page shows them until the user enters the farm's own. */
export const DEMO_OWNER = 'মোঃ রফিকুল ইসলাম';
export const DEMO_PHONE = '01700000000';

/** @returns {Settings} */
function demoSettings() {
  return {
    businessName: 'Kavrel Poultry Farm',
    tagline: 'মুরগীর ফার্মের সম্পূর্ণ স্মার্ট ব্যবস্থাপনা',
    address: 'মৌলভীবাজার, সিলেট',
    owner: DEMO_OWNER,
    phone: DEMO_PHONE,
    whatsapp: DEMO_PHONE,
    email: '',
    website: '',
    tradeLicense: '',
    invoiceNote: 'আমাদের ফার্ম থেকে ক্রয়ের জন্য ধন্যবাদ।',
    logo: '',
    lowFeed: 100,
    lowMedicine: 10,
    mortalityAlert: 3,
  };
}

/**
 * A new demo farm, independent of every earlier one: shown while nothing is stored, the source of the
 * settings defaults, and what the settings page's demo reset restores.
 * @returns {FarmDoc}
 */
export function seed() {
  const shed1 = 'শেড-১';
  const shed2 = 'শেড-২';
  const br = 'BR-2609-A';
  const ly = 'LY-2607-A';
  const starter = 'ব্রয়লার স্টার্টার';
  const grower = 'ব্রয়লার গ্রোয়ার';
  const layerFeed = 'লেয়ার ফিড';
  const vitamin = 'ভিটামিন AD3E';
  const vaccine = 'নিউক্যাসল ভ্যাকসিন';
  const shop = 'আল-আমিন জেনারেল স্টোর';
  const trader = 'হাসান মুরগীর আড়ত';
  const hatchery = 'শ্রীমঙ্গল হ্যাচারি';
  const feedDealer = 'নূর ফিড এজেন্সি';
  const medicineHouse = 'সুরমা পোল্ট্রি মেডিসিন হাউস';

  return {
    version: 1,
    settings: demoSettings(),
    sheds: [
      { id: 'SH-1', name: shed1, type: 'ব্রয়লার', capacity: 1500, status: 'চালু', note: 'মেইন ব্রয়লার শেড' },
      { id: 'SH-2', name: shed2, type: 'লেয়ার', capacity: 1200, status: 'চালু', note: 'ডিম উৎপাদন শেড' },
    ],
    batches: [
      {
        id: 'B-1',
        batchNo: br,
        shedId: 'SH-1',
        shed: shed1,
        type: 'ব্রয়লার',
        breed: 'কব ৫০০',
        startDate: '2026-09-01',
        initialBirds: 1000,
        buyRate: 70,
        targetDays: 35,
        status: 'চলমান',
        photo: '',
        note: '',
      },
      {
        id: 'B-2',
        batchNo: ly,
        shedId: 'SH-2',
        shed: shed2,
        type: 'লেয়ার',
        breed: 'হাই-লাইন ব্রাউন',
        startDate: '2026-07-10',
        initialBirds: 800,
        buyRate: 95,
        targetDays: 520,
        status: 'চলমান',
        photo: '',
        note: '',
      },
    ],
    chickPurchases: [
      {
        id: 'CP-1',
        date: '2026-09-01',
        batchId: 'B-1',
        batch: br,
        supplierId: 'SP-1',
        supplier: hatchery,
        birds: 1000,
        rate: 70,
        total: 70000,
        paid: 50000,
        note: '১ দিন বয়সী বাচ্চা',
      },
      {
        id: 'CP-2',
        date: '2026-07-10',
        batchId: 'B-2',
        batch: ly,
        supplierId: 'SP-1',
        supplier: hatchery,
        birds: 800,
        rate: 95,
        total: 76000,
        paid: 60000,
        note: 'লেয়ার বাচ্চা',
      },
    ],
    feeds: [
      { id: 'F-1', name: starter, brand: 'ACI', unit: 'কেজি', openingStock: 500, minStock: 120, note: '' },
      { id: 'F-2', name: grower, brand: 'Nourish', unit: 'কেজি', openingStock: 350, minStock: 100, note: '' },
      { id: 'F-3', name: layerFeed, brand: 'CP', unit: 'কেজি', openingStock: 600, minStock: 150, note: '' },
    ],
    feedPurchases: [
      {
        id: 'FP-1',
        date: '2026-09-02',
        feedId: 'F-1',
        feed: starter,
        supplierId: 'SP-2',
        supplier: feedDealer,
        quantity: 800,
        rate: 62,
        total: 49600,
        paid: 40000,
        note: '',
      },
      {
        id: 'FP-2',
        date: '2026-09-03',
        feedId: 'F-3',
        feed: layerFeed,
        supplierId: 'SP-2',
        supplier: feedDealer,
        quantity: 900,
        rate: 59,
        total: 53100,
        paid: 50000,
        note: '',
      },
    ],
    feedUsage: [
      {
        id: 'FU-1',
        date: '2026-09-20',
        batchId: 'B-1',
        batch: br,
        feedId: 'F-1',
        feed: starter,
        quantity: 620,
        note: '',
      },
      {
        id: 'FU-2',
        date: '2026-09-20',
        batchId: 'B-2',
        batch: ly,
        feedId: 'F-3',
        feed: layerFeed,
        quantity: 710,
        note: '',
      },
    ],
    medicines: [
      {
        id: 'M-1',
        name: vitamin,
        category: 'ভিটামিন',
        unit: 'মি.লি.',
        openingStock: 1000,
        minStock: 150,
        expiry: '2027-06-30',
        note: '',
      },
      {
        id: 'M-2',
        name: vaccine,
        category: 'ভ্যাকসিন',
        unit: 'ডোজ',
        openingStock: 1200,
        minStock: 200,
        expiry: '2026-12-31',
        note: '',
      },
    ],
    medicinePurchases: [
      {
        id: 'MP-1',
        date: '2026-09-05',
        medicineId: 'M-1',
        medicine: vitamin,
        supplierId: 'SP-3',
        supplier: medicineHouse,
        quantity: 1000,
        rate: 1.8,
        total: 1800,
        paid: 1800,
        note: '',
      },
      {
        id: 'MP-2',
        date: '2026-09-06',
        medicineId: 'M-2',
        medicine: vaccine,
        supplierId: 'SP-3',
        supplier: medicineHouse,
        quantity: 1000,
        rate: 0.85,
        total: 850,
        paid: 850,
        note: '',
      },
    ],
    treatments: [
      {
        id: 'T-1',
        date: '2026-09-12',
        batchId: 'B-1',
        batch: br,
        medicineId: 'M-1',
        medicine: vitamin,
        quantity: 220,
        reason: 'ভিটামিন সাপোর্ট',
        doctor: '',
        note: '',
      },
      {
        id: 'T-2',
        date: '2026-09-15',
        batchId: 'B-1',
        batch: br,
        medicineId: 'M-2',
        medicine: vaccine,
        quantity: 980,
        reason: 'রুটিন ভ্যাকসিন',
        doctor: '',
        note: '',
      },
    ],
    daily: [
      {
        id: 'D-1',
        date: '2026-09-23',
        batchId: 'B-1',
        batch: br,
        mortality: 4,
        cull: 0,
        avgWeight: 1.15,
        feedKg: 92,
        waterLitres: 180,
        temp: 29,
        note: 'স্বাভাবিক',
      },
      {
        id: 'D-2',
        date: '2026-09-24',
        batchId: 'B-1',
        batch: br,
        mortality: 2,
        cull: 1,
        avgWeight: 1.24,
        feedKg: 98,
        waterLitres: 190,
        temp: 29,
        note: '',
      },
      {
        id: 'D-3',
        date: '2026-09-24',
        batchId: 'B-2',
        batch: ly,
        mortality: 1,
        cull: 0,
        avgWeight: 1.48,
        feedKg: 84,
        waterLitres: 150,
        temp: 28,
        note: '',
      },
    ],
    eggs: [
      { id: 'E-1', date: '2026-09-23', batchId: 'B-2', batch: ly, total: 560, broken: 8, saleable: 552, note: '' },
      { id: 'E-2', date: '2026-09-24', batchId: 'B-2', batch: ly, total: 575, broken: 6, saleable: 569, note: '' },
    ],
    sales: [
      {
        id: 'S-1',
        invoice: 'PF-0001',
        date: '2026-09-24',
        category: SALE_EGGS,
        batchId: 'B-2',
        batch: ly,
        customerId: 'C-1',
        customer: shop,
        quantity: 300,
        unit: 'টি',
        rate: 12,
        total: 3600,
        paid: 3000,
        note: '',
      },
      {
        id: 'S-2',
        invoice: 'PF-0002',
        date: '2026-09-24',
        category: SALE_LIVE_BIRDS,
        batchId: 'B-1',
        batch: br,
        customerId: 'C-2',
        customer: trader,
        quantity: 20,
        unit: 'পাখি',
        rate: 420,
        total: 8400,
        paid: 8400,
        note: 'ট্রায়াল সেল',
      },
    ],
    customers: [
      { id: 'C-1', name: shop, phone: '01700000001', address: 'মৌলভীবাজার', note: '' },
      { id: 'C-2', name: trader, phone: '01700000002', address: 'সিলেট', note: '' },
    ],
    suppliers: [
      { id: 'SP-1', name: hatchery, phone: '01800000001', address: 'শ্রীমঙ্গল', type: 'হ্যাচারি', note: '' },
      { id: 'SP-2', name: feedDealer, phone: '01800000002', address: 'মৌলভীবাজার', type: 'ফিড', note: '' },
      {
        id: 'SP-3',
        name: medicineHouse,
        phone: '01800000003',
        address: 'সিলেট',
        type: 'ওষুধ/ভ্যাকসিন',
        note: '',
      },
    ],
    payments: [
      {
        id: 'P-1',
        date: '2026-09-24',
        type: PAYMENT_FROM_CUSTOMER,
        partyId: 'C-1',
        party: shop,
        amount: 200,
        method: 'ক্যাশ',
        note: 'বাকি আদায়',
      },
    ],
    expenses: [
      { id: 'X-1', date: '2026-09-24', category: 'বিদ্যুৎ', title: 'শেড ফ্যান ও লাইট', amount: 1450, note: '' },
      { id: 'X-2', date: '2026-09-24', category: 'কর্মচারী', title: 'দৈনিক শ্রমিক', amount: 1200, note: '' },
    ],
  };
}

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
  return doc;
}

/**
 * Whether a parsed backup file may replace the farm: an object with a settings object and a batches list,
 * and in every list it has only records (objects). A collection that is not a list is emptied by normalize,
 * but a null or a text among the records would break every page that lists them, and would be stored so.
 * @param {unknown} doc
 */
export function isBackup(doc) {
  if (!isPlainObject(doc) || !isPlainObject(doc.settings) || !Array.isArray(doc.batches)) return false;
  return COLLECTIONS.every((key) => !Array.isArray(doc[key]) || doc[key].every(isPlainObject));
}
