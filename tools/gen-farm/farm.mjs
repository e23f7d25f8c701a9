// A farm's history, day by day: two broiler sheds with a flock every six weeks or so, two layer sheds whose
// flocks lay for a year and a half, and everything that follows from the birds: their daily records, feed and
// medicine bought and used, eggs collected and sold, birds sold at the end of a flock, customers and suppliers
// who come and go, their payments, and the farm's running costs. Every figure the program derives stays
// sensible: no batch, stock or due below zero, and a finished batch holds no birds.
import {
  BATCH_FINISHED, COLLECTIONS, LAYER, PAYMENT_FROM_CUSTOMER, PAYMENT_TO_SUPPLIER, PREFIX, SALE_EGGS, SALE_LIVE_BIRDS,
  SHED_IN_USE,
} from '../../client/logic/document.js';
import { randomSource } from './random.mjs';
import { farmLogo, flockPhoto } from './pictures.mjs';
import {
  BROILER_BREEDS, CUSTOMER_NAMES, DAILY_NOTES, DOCTORS, HIGH_DEATHS_NOTE, LAYER_BREEDS, MONTHS, SUPPLIER_NAMES,
  address, batchLetter, bengaliDigits, personName, phoneNumber,
} from './names.mjs';

export const DEFAULT_END = '2026-09-24';

const DAY_MS = 86400000;
const BROILER = 'ব্রয়লার';
const dayOf = (date) => Math.floor(Date.parse(`${date}T00:00:00Z`) / DAY_MS);
const dates = new Map();
const dateOf = (day) => {
  let date = dates.get(day);
  if (date === undefined) dates.set(day, (date = new Date(day * DAY_MS).toISOString().slice(0, 10)));
  return date;
};
/** `x` rounded to `places` decimals; a negative number of places rounds to tens, hundreds, ... */
const round = (x, places = 0) =>
  places >= 0 ? Math.round(x * 10 ** places) / 10 ** places : Math.round(x / 10 ** -places) * 10 ** -places;
const clamp = (x, lo, hi) => Math.max(lo, Math.min(hi, x));

/** A value of a curve given as [x, y] points, straight between them and flat beyond. */
function along(points, x) {
  if (x <= points[0][0]) return points[0][1];
  for (let i = 1; i < points.length; i++) {
    const [x1, y1] = points[i];
    const [x0, y0] = points[i - 1];
    if (x <= x1) return y0 + ((y1 - y0) * (x - x0)) / (x1 - x0);
  }
  return points[points.length - 1][1];
}

// Average weight in kg and feed in kg per bird and day, by age in days.
const BROILER_WEIGHT = [[0, 0.042], [7, 0.18], [14, 0.46], [21, 0.92], [28, 1.48], [35, 2.1], [42, 2.7]];
const BROILER_FEED = [[0, 0.015], [7, 0.04], [14, 0.08], [21, 0.12], [28, 0.16], [35, 0.19]];
const LAYER_WEIGHT = [[0, 0.04], [42, 0.5], [98, 1.1], [140, 1.55], [200, 1.9], [600, 2.0]];
const LAYER_FEED = [[0, 0.012], [42, 0.045], [98, 0.075], [140, 0.1], [200, 0.115]];
const LAYING_RATE = [[139, 0], [145, 0.1], [165, 0.6], [185, 0.9], [220, 0.94], [320, 0.88], [450, 0.8], [600, 0.7]];

// name, brand, first age fed (days), kind of flock, opening stock and low-stock limit in kg
const FEEDS = [
  ['ব্রয়লার স্টার্টার', 'ACI', 0, 'broiler', 800, 300],
  ['ব্রয়লার গ্রোয়ার', 'Nourish', 11, 'broiler', 1000, 400],
  ['ব্রয়লার ফিনিশার', 'Kazi', 24, 'broiler', 600, 300],
  ['লেয়ার স্টার্টার', 'CP', 0, 'layer', 400, 150],
  ['লেয়ার গ্রোয়ার', 'Quality', 42, 'layer', 500, 200],
  ['লেয়ার লেয়িং ফিড', 'CP', 126, 'layer', 900, 400],
];

// name, category, unit, price per unit, pack it is bought in
const MEDICINES = {
  nd: ['নিউক্যাসল (বিসিআরডিভি) ভ্যাকসিন', 'ভ্যাকসিন', 'ডোজ', 0.6, 1000],
  gumboro: ['গামবোরো ভ্যাকসিন', 'ভ্যাকসিন', 'ডোজ', 0.9, 1000],
  rdv: ['আরডিভি বুস্টার ভ্যাকসিন', 'ভ্যাকসিন', 'ডোজ', 0.5, 1000],
  pox: ['ফাউল পক্স ভ্যাকসিন', 'ভ্যাকসিন', 'ডোজ', 1.1, 1000],
  vitamin: ['ভিটামিন AD3E', 'ভিটামিন', 'মি.লি.', 1.8, 500],
  saline: ['ইলেক্ট্রোলাইট পাউডার', 'ভিটামিন', 'গ্রাম', 0.7, 1000],
  antibiotic: ['এনরোফ্লক্সাসিন ১০%', 'অ্যান্টিবায়োটিক', 'মি.লি.', 3.5, 500],
  calcium: ['ক্যালসিয়াম ও ফসফরাস', 'মিনারেল', 'মি.লি.', 0.6, 1000],
  disinfectant: ['ভাইরোসিড', 'ডিসইনফেকট্যান্ট', 'মি.লি.', 1.2, 1000],
  wormer: ['পাইপেরাজিন কৃমিনাশক', 'অন্যান্য', 'গ্রাম', 2.0, 500],
};

// Treatments by age in days: medicine, amount per bird, reason.
const BROILER_ROUTINE = [
  [0, 'disinfectant', 0.3, 'বাচ্চা তোলার আগে শেড জীবাণুমুক্ত'],
  [2, 'vitamin', 0.2, 'ভিটামিন সাপোর্ট'],
  [4, 'nd', 1, 'রুটিন ভ্যাকসিন (বিসিআরডিভি)'],
  [11, 'gumboro', 1, 'গামবোরো ভ্যাকসিন'],
  [18, 'rdv', 1, 'আরডিভি বুস্টার'],
  [21, 'gumboro', 1, 'গামবোরো বুস্টার'],
  [25, 'vitamin', 0.3, 'ওজন বাড়ানোর ভিটামিন'],
];
const LAYER_ROUTINE = [
  [0, 'disinfectant', 0.3, 'বাচ্চা তোলার আগে শেড জীবাণুমুক্ত'],
  [5, 'nd', 1, 'রুটিন ভ্যাকসিন (বিসিআরডিভি)'],
  [12, 'gumboro', 1, 'গামবোরো ভ্যাকসিন'],
  [21, 'nd', 1, 'বিসিআরডিভি বুস্টার'],
  [28, 'gumboro', 1, 'গামবোরো বুস্টার'],
  [45, 'pox', 1, 'ফাউল পক্স ভ্যাকসিন'],
  [60, 'rdv', 1, 'আরডিভি ভ্যাকসিন'],
  [90, 'wormer', 0.1, 'কৃমিনাশক'],
];

/** The records of one farm, each with the moment it was entered; the document lists them newest first. */
class Ledger {
  constructor(random) {
    this.random = random;
    this.entries = Object.fromEntries(COLLECTIONS.map((key) => [key, []]));
    this.ids = new Set();
  }

  /** Enters a record on `day`, between `from` and `to` o'clock UTC, with an id of the form the forms make. */
  add(collection, day, [from, to], fields) {
    const at = day * DAY_MS + Math.floor(this.random.real(from, to) * 3600000);
    let id;
    do {
      let tail = '';
      for (let i = 0; i < 5; i++) tail += this.random.int(0, 35).toString(36);
      id = `${PREFIX[collection]}-${at.toString(36)}-${tail}`;
    } while (this.ids.has(id));
    this.ids.add(id);
    const record = { id, ...fields };
    this.entries[collection].push({ at, order: this.entries[collection].length, record });
    return record;
  }

  collection(key) {
    return this.entries[key].sort((a, b) => b.at - a.at || b.order - a.order).map((e) => e.record);
  }
}

/**
 * A farm of `years` years of history ending on `end`, made from `seed` alone. `photos` of the most recent
 * batches get a photo, and `logo` puts a logo in the settings.
 * @returns {import('../../client/logic/document.js').FarmDoc}
 */
export function generateFarm({ years = 5, seed = '1', end = DEFAULT_END, photos = 0, logo = false } = {}) {
  if (!(years > 0)) throw new Error('years must be more than 0');
  if (!/^\d{4}-\d\d-\d\d$/.test(end) || Number.isNaN(dayOf(end))) throw new Error('end must be a date YYYY-MM-DD');
  const random = randomSource(`farm:${seed}`);
  const book = new Ledger(random);
  const last = dayOf(end);
  const first = last - Math.round(years * 365.25) + 1;
  const prices = (day) => 1.06 ** ((day - last) / 365.25); // today's prices at the end, cheaper before
  const MORNING = [1, 4];
  const DAYTIME = [3, 12];
  const EVENING = [12, 15];

  // ---- parties
  const customers = [];
  const newCustomer = (day) => {
    const kind = random.weighted({ eggs: 4, birds: 3, hotel: 1, mixed: 2 });
    const record = book.add('customers', day, DAYTIME, {
      name: random.pick(CUSTOMER_NAMES[kind])(random), phone: phoneNumber(random), address: address(random),
      note: random.chance(0.15) ? random.pick(['নিয়মিত ক্রেতা', 'বাকিতে নেয়', 'মাসে একবার হিসাব', 'পাইকারি']) : '',
    });
    customers.push({ record, kind, weight: random.real(0.3, 3), until: day + random.int(365, 365 * 9), due: 0 });
  };
  const suppliers = [];
  const newSupplier = (day, type) => {
    const record = book.add('suppliers', day, DAYTIME, {
      name: random.pick(SUPPLIER_NAMES[type])(random), phone: phoneNumber(random), address: address(random), type,
      note: random.chance(0.2) ? random.pick(['বাকিতে মাল দেয়', 'মাসিক হিসাব', 'ডেলিভারি ফ্রি']) : '',
    });
    suppliers.push({ record, type, until: day + random.int(365 * 2, 365 * 12), due: 0 });
  };
  const supplierOf = (type, day) => {
    const active = suppliers.filter((s) => s.type === type && s.until > day);
    if (active.length === 0) {
      newSupplier(day, type);
      return suppliers[suppliers.length - 1];
    }
    return random.pick(active);
  };
  const customerFor = (kinds, day) => {
    let active = customers.filter((c) => kinds.includes(c.kind) && c.until > day);
    if (active.length === 0) {
      newCustomer(day);
      active = customers.filter((c) => c.until > day);
    }
    let roll = random.next() * active.reduce((s, c) => s + c.weight, 0);
    for (const c of active) if ((roll -= c.weight) < 0) return c;
    return active[active.length - 1];
  };

  // ---- the farm as it starts
  const sheds = [];
  const newShed = (type, capacity, note, day, firstFlock) => ({
    kind: type === LAYER ? 'layer' : 'broiler',
    record: book.add('sheds', day, MORNING, {
      name: `শেড-${bengaliDigits(sheds.length + 1)}`, type, capacity, status: SHED_IN_USE, note,
    }),
    next: firstFlock,
    flock: null,
  });
  sheds.push(newShed(BROILER, 3000, 'মেইন ব্রয়লার শেড', first, first + random.int(0, 12)));
  sheds.push(newShed(BROILER, 2500, 'পুকুর পাড়ের শেড', first, first + random.int(0, 12)));
  sheds.push(newShed(LAYER, 2500, 'ডিম উৎপাদন শেড', first, first + 2));
  sheds.push(newShed(LAYER, 2500, 'দ্বিতীয় লেয়ার শেড', first, first + 100)); // the layer flocks take turns
  for (const type of ['হ্যাচারি', 'হ্যাচারি', 'ফিড', 'ফিড', 'ওষুধ/ভ্যাকসিন', 'ওষুধ/ভ্যাকসিন', 'সরঞ্জাম', 'অন্যান্য']) {
    newSupplier(first, type);
  }
  for (let i = 0; i < 20; i++) newCustomer(first);
  const feeds = FEEDS.map(([name, brand, from, kind, openingStock, minStock]) => ({
    from, kind,
    record: book.add('feeds', first, MORNING, { name, brand, unit: 'কেজি', openingStock, minStock, note: '' }),
    stock: openingStock, sacksThisMonth: 0,
  }));
  const medicines = Object.fromEntries(
    Object.entries(MEDICINES).map(([key, [name, category, unit, price, pack]]) => [key, {
      price, pack,
      record: book.add('medicines', first, MORNING, {
        name, category, unit, openingStock: pack, minStock: pack / 5, expiry: dateOf(first + random.int(300, 700)),
        note: '',
      }),
      stock: pack,
    }]),
  );
  const staff = [];
  const hire = (day) =>
    staff.push({ name: personName(random), pay: random.int(12, 18) * 1000, from: day, until: Infinity });
  for (let i = 0; i < 3; i++) hire(first);

  // ---- money owed, both ways
  const sold = { invoices: 0 };
  const sale = (day, hours, category, flock, customer, quantity, unit, rate, note = '') => {
    const total = round(quantity * rate, 2);
    const paysAll = random.chance(customer.kind === 'hotel' ? 0.3 : 0.6);
    const paid = paysAll ? total : Math.min(total, round(total * random.real(0, 0.9), -1));
    customer.due += total - paid;
    sold.invoices += 1;
    return book.add('sales', day, hours, {
      invoice: `PF-${String(sold.invoices).padStart(4, '0')}`, date: dateOf(day), category,
      batchId: flock?.record.id ?? '', batch: flock?.record.batchNo ?? '',
      customerId: customer.record.id, customer: customer.record.name, quantity, unit, rate, total, paid, note,
    });
  };
  const purchase = (collection, day, hours, supplier, fields, quantity, rate, quantityKey = 'quantity') => {
    const total = round(quantity * rate, 2);
    const paid = random.chance(0.4) ? total : Math.min(total, round(total * random.real(0.3, 0.9), -2));
    supplier.due += total - paid;
    return book.add(collection, day, hours, {
      date: dateOf(day), ...fields, supplierId: supplier.record.id, supplier: supplier.record.name,
      [quantityKey]: quantity, rate, total, paid,
      note: random.chance(0.1) ? random.pick(['বাকিতে', 'অফার মূল্যে', 'জরুরি ক্রয়']) : '',
    });
  };

  // ---- medicine: bought when the next use would not fit in the stock
  const treat = (day, flock, key, perBird, reason) => {
    const medicine = medicines[key];
    const quantity = Math.max(1, Math.round(flock.birds * perBird));
    if (medicine.stock < quantity + medicine.record.minStock) {
      const packs = Math.ceil((quantity * random.real(1.5, 3)) / medicine.pack);
      const bought = packs * medicine.pack;
      purchase('medicinePurchases', day, MORNING, supplierOf('ওষুধ/ভ্যাকসিন', day),
        { medicineId: medicine.record.id, medicine: medicine.record.name }, bought,
        round(medicine.price * prices(day), 2));
      medicine.stock += bought;
      medicine.record.expiry = dateOf(day + random.int(240, 720));
    }
    medicine.stock -= quantity;
    book.add('treatments', day, DAYTIME, {
      date: dateOf(day), batchId: flock.record.id, batch: flock.record.batchNo, medicineId: medicine.record.id,
      medicine: medicine.record.name, quantity, reason, doctor: random.chance(0.35) ? random.pick(DOCTORS) : '',
      note: random.chance(0.08) ? 'পানির সাথে' : '',
    });
  };

  const expense = (day, category, title, amount, note = '') =>
    book.add('expenses', day, EVENING, { date: dateOf(day), category, title, amount, note });

  // ---- flocks
  const flocks = [];
  const numbers = new Map();
  const startFlock = (shed, day) => {
    const layer = shed.kind === 'layer';
    const month = dateOf(day).slice(2, 7).replace('-', '');
    const prefix = `${layer ? 'LY' : 'BR'}-${month}`;
    numbers.set(prefix, (numbers.get(prefix) ?? -1) + 1);
    const capacity = shed.record.capacity;
    const birds = layer ? random.int(18, 24) * 100 : random.int(15, capacity / 100) * 100;
    const breed = random.pick(layer ? LAYER_BREEDS : BROILER_BREEDS);
    const record = book.add('batches', day, MORNING, {
      batchNo: `${prefix}-${batchLetter(numbers.get(prefix))}`, shedId: shed.record.id, shed: shed.record.name,
      type: shed.record.type, breed, startDate: dateOf(day), initialBirds: birds,
      buyRate: round((layer ? random.real(75, 110) : random.real(35, 85)) * prices(day)),
      targetDays: layer ? random.int(52, 56) * 10 : random.int(30, 35), status: 'চলমান', photo: '',
      note: random.chance(0.15)
        ? random.pick(['ভালো মানের বাচ্চা', 'পরীক্ষামূলক ব্রিড', 'শীতের ব্যাচ', 'দাম বেশি ছিল'])
        : '',
    });
    const flock = { record, shed, layer, start: day, birds, white: !layer || breed.includes('হোয়াইট') };
    const hatchery = supplierOf('হ্যাচারি', day);
    purchase('chickPurchases', day, MORNING, hatchery, { batchId: record.id, batch: record.batchNo }, birds,
      record.buyRate, 'birds');
    shed.flock = flock;
    expense(day, 'লিটার/বিছানা', `${layer ? 'খাঁচার নিচে তুষ' : 'ধানের তুষ'} (${record.batchNo})`,
      round(random.real(4000, 11000) * prices(day), -1));
    expense(day, 'জীবাণুনাশক', `শেড পরিষ্কার ও স্প্রে (${shed.record.name})`,
      round(random.real(1500, 4000) * prices(day), -1));
    return flock;
  };

  // ---- day by day
  let eggStock = 0;
  for (let day = first; day <= last; day++) {
    const date = new Date(day * DAY_MS);
    const dom = date.getUTCDate();
    const season = Math.sin((2 * Math.PI * (day % 365.25 - 100)) / 365.25); // warm from April to October
    if (random.chance(28 / 365)) newCustomer(day);
    if (random.chance(2 / 365)) newSupplier(day, random.pick(Object.keys(SUPPLIER_NAMES)));

    if (day - first === 12 * 365) sheds.push(newShed(BROILER, 2500, 'পরে বানানো ব্রয়লার শেড', day, day + 20));
    for (const shed of sheds) if (!shed.flock && shed.next === day) flocks.push(startFlock(shed, day));

    // What each running flock eats and how it fares; feed is bought first when the day's need would not fit.
    const running = sheds.map((s) => s.flock).filter(Boolean);
    const meals = running.map((flock) => {
      const age = day - flock.start;
      const feed = feeds.filter((f) => f.kind === (flock.layer ? 'layer' : 'broiler') && f.from <= age).pop();
      const perBird = along(flock.layer ? LAYER_FEED : BROILER_FEED, age);
      const kg = round(flock.birds * perBird * random.real(0.93, 1.07), 1);
      return { flock, age, feed, kg };
    });
    for (const feed of feeds) {
      const need = meals.filter((m) => m.feed === feed).reduce((s, m) => s + m.kg, 0);
      if (need === 0 || feed.stock - need >= feed.record.minStock) continue;
      const sacks = Math.max(10, Math.ceil((need * random.real(8, 14)) / 50));
      const rate = round((feed.kind === 'layer' ? random.real(46, 52) : random.real(56, 64)) * prices(day));
      const item = { feedId: feed.record.id, feed: feed.record.name };
      purchase('feedPurchases', day, MORNING, supplierOf('ফিড', day), item, sacks * 50, rate);
      feed.stock += sacks * 50;
      feed.sacksThisMonth += sacks;
    }
    for (const { flock, age, feed, kg } of meals) {
      const { record } = flock;
      feed.stock -= kg;
      book.add('feedUsage', day, EVENING, {
        date: dateOf(day), batchId: record.id, batch: record.batchNo, feedId: feed.record.id, feed: feed.record.name,
        quantity: kg, note: '',
      });
      const risk = flock.layer ? 0.0003 : age < 7 ? 0.0018 : 0.0008;
      const mortality = Math.min(flock.birds, random.count(flock.birds * risk * (random.chance(0.03) ? 6 : 1)));
      const cull = Math.min(flock.birds - mortality, random.chance(0.12) ? random.int(1, 4) : 0);
      flock.birds -= mortality + cull;
      const temp = round(clamp(27 + 6 * season + random.normal() * 1.5, 14, 36));
      const weight = along(flock.layer ? LAYER_WEIGHT : BROILER_WEIGHT, age) * random.real(0.96, 1.04);
      book.add('daily', day, EVENING, {
        date: dateOf(day), batchId: record.id, batch: record.batchNo, mortality, cull, avgWeight: round(weight, 3),
        feedKg: kg, waterLitres: round(kg * random.real(1.8, 2.3) * (temp > 30 ? 1.15 : 1)), temp,
        note: mortality >= 15 ? HIGH_DEATHS_NOTE : random.chance(0.06) ? random.pick(DAILY_NOTES) : '',
      });
      for (const [at, key, perBird, reason] of flock.layer ? LAYER_ROUTINE : BROILER_ROUTINE) {
        if (at === age && flock.birds > 0) treat(day, flock, key, perBird, reason);
      }
      if (flock.layer && age > 130 && age % 30 === 0) treat(day, flock, 'calcium', 0.3, 'ক্যালসিয়াম (ডিমের খোসা)');
      if (mortality >= 15 && flock.birds > 0) treat(day, flock, 'antibiotic', 0.1, 'মৃত্যু বেড়েছে');
      if (temp >= 33 && random.chance(0.3) && flock.birds > 0) treat(day, flock, 'saline', 0.5, 'গরমের ধকল');

      const rate = flock.layer ? along(LAYING_RATE, age) : 0;
      if (rate > 0 && flock.birds > 0) {
        const total = Math.round(flock.birds * rate * random.real(0.95, 1.04));
        const broken = Math.round(total * random.real(0.004, 0.02));
        eggStock += total - broken;
        book.add('eggs', day, EVENING, {
          date: dateOf(day), batchId: record.id, batch: record.batchNo, total, broken, saleable: total - broken,
          note: random.chance(0.04) ? random.pick(['ছোট ডিম বেশি', 'খোসা পাতলা', 'গরমে উৎপাদন কম']) : '',
        });
      }
    }

    // Eggs go to the shops most days, in two to four sales.
    if (eggStock > 300 && random.chance(0.85)) {
      let left = Math.floor(eggStock * random.real(0.75, 0.95));
      const layers = running.filter((f) => f.layer);
      for (let n = random.int(2, 4); n > 0 && left >= 30; n--) {
        const part = Math.max(30, Math.floor((left * random.real(0.3, 0.6)) / 30) * 30);
        const quantity = n === 1 ? left - (left % 30) : part;
        const rate = round((9.5 + 1.5 * random.real(-1, 1) - season * 0.8) * prices(day), 2);
        const customer = customerFor(['eggs', 'hotel', 'mixed'], day);
        sale(day, DAYTIME, SALE_EGGS, random.pick(layers), customer, quantity, 'টি', rate,
          random.chance(0.05) ? 'পাইকারি দরে' : '');
        left -= quantity;
        eggStock -= quantity;
      }
    }

    // A flock is sold over its last few days; spent hens go to the traders the same way.
    for (const shed of sheds) {
      const flock = shed.flock;
      if (!flock) continue;
      const age = day - flock.start;
      const { targetDays } = flock.record;
      if (age >= targetDays - 3) flock.record.status = 'বিক্রয়ের জন্য প্রস্তুত';
      if (flock.birds > 0 && age >= targetDays - 2) {
        const daysLeft = Math.max(1, targetDays + 1 - age);
        let toSell = age >= targetDays ? flock.birds : Math.ceil(flock.birds / daysLeft);
        while (toSell > 0) {
          const lot = Math.min(toSell, random.int(2, 6) * 100);
          const kg = along(flock.layer ? LAYER_WEIGHT : BROILER_WEIGHT, age);
          const perKg = (flock.layer ? random.real(120, 150) : random.real(140, 180)) * prices(day);
          sale(day, DAYTIME, SALE_LIVE_BIRDS, flock, customerFor(['birds', 'mixed'], day), lot, 'পাখি',
            round(kg * perKg), random.chance(0.1) ? `গড় ওজন ${bengaliDigits(round(kg, 2))} কেজি` : '');
          flock.birds -= lot;
          toSell -= lot;
        }
      }
      if (flock.birds > 0) continue;
      flock.record.status = BATCH_FINISHED;
      shed.flock = null;
      shed.next = day + (flock.layer ? random.int(25, 40) : random.int(10, 16));
      if (!flock.layer) {
        sale(day, EVENING, 'বর্জ্য/লিটার', flock, customerFor(['mixed'], day), random.int(40, 100), 'বস্তা',
          round(random.real(40, 70) * prices(day)), 'ব্যাচ শেষে লিটার');
      }
    }

    // Now and then: meat to the hotels, odds and ends, and last month's empty sacks on the 3rd.
    if (random.chance(0.15)) {
      const kg = round(random.real(5, 40), 1);
      sale(day, DAYTIME, 'মুরগীর মাংস', null, customerFor(['hotel', 'mixed'], day), kg, 'কেজি',
        round(random.real(230, 290) * prices(day)));
    }
    if (random.chance(0.01)) {
      sale(day, DAYTIME, 'অন্যান্য', null, customerFor(['mixed'], day), random.int(1, 5), 'অন্যান্য',
        random.int(1, 20) * 100, random.pick(['পুরাতন ড্রাম', 'ভাঙা খাঁচা', 'পুরাতন ফিডার']));
    }
    if (dom === 3) {
      const sacks = feeds.reduce((s, f) => s + f.sacksThisMonth, 0);
      for (const f of feeds) f.sacksThisMonth = 0;
      if (sacks > 0) {
        sale(day, DAYTIME, 'খালি বস্তা', null, customerFor(['mixed'], day), sacks, 'টি', random.int(12, 20),
          'গত মাসের খালি বস্তা');
      }
    }

    // Running costs.
    const month = MONTHS[(date.getUTCMonth() + 11) % 12];
    const year = date.getUTCMonth() === 0 ? date.getUTCFullYear() - 1 : date.getUTCFullYear();
    const lastMonth = `${month} ${bengaliDigits(year)}`;
    if (dom === 1 && day > first) {
      for (const s of staff) {
        if (s.from <= day && s.until > day) {
          expense(day, 'কর্মচারী', `বেতন - ${s.name} (${lastMonth})`, round((s.pay * prices(day)) / 500) * 500);
        }
      }
      if (random.chance(0.06)) {
        random.pick(staff.filter((s) => s.until > day)).until = day;
        hire(day + random.int(3, 20));
      }
    }
    if (dom === 5) expense(day, 'ভাড়া', `জমি ভাড়া (${lastMonth})`, round((15000 * prices(day)) / 500) * 500);
    if (dom === 10) {
      const bill = (9000 + 5000 * Math.max(0, season)) * random.real(0.9, 1.1) * prices(day);
      expense(day, 'বিদ্যুৎ', `বিদ্যুৎ বিল (${lastMonth})`, round(bill), random.chance(0.2) ? 'পল্লী বিদ্যুৎ' : '');
    }
    if (dom === 12) {
      expense(day, 'পানি', `পানির পাম্প ও লাইন (${lastMonth})`, round(random.real(800, 2000) * prices(day), -1));
    }
    if (dom === 15) {
      expense(day, 'গ্যাস/জ্বালানি', random.pick(['জেনারেটরের ডিজেল', 'ব্রুডারের গ্যাস', 'জ্বালানি খরচ']),
        round(random.real(2500, 8000) * prices(day), -1));
    }
    if (date.getUTCDay() === 6 || random.chance(0.04)) {
      expense(day, 'পরিবহন', random.pick(['ফিড পরিবহন', 'ডিম ডেলিভারি ভ্যান', 'বাজারে মুরগী পরিবহন', 'ভ্যান ভাড়া']),
        round(random.real(300, 2500) * prices(day), -1));
    }
    if (random.chance(0.035)) {
      expense(day, 'অন্যান্য', random.pick(['মোবাইল রিচার্জ', 'ডিমের ট্রে ক্রয়', 'খাতা-কলম', 'চা-নাস্তা (শ্রমিক)']),
        round(random.real(150, 3000), -1));
    }
    if (random.chance(0.012)) {
      expense(day, 'শেড মেরামত', random.pick(['টিনের চাল মেরামত', 'ফ্যান মেরামত', 'পর্দা বদল', 'পানির লাইন মেরামত']),
        round(random.real(1500, 25000), -2));
    }

    // Dues are settled now and then, wholly or in part.
    for (const c of customers) {
      if (c.due > 500 && random.chance(c.kind === 'birds' ? 0.15 : 0.06)) {
        const amount = random.chance(0.4) ? round(c.due, 2) : Math.min(c.due, round(c.due * random.real(0.4, 0.9), -2));
        c.due -= amount;
        book.add('payments', day, EVENING, {
          date: dateOf(day), type: PAYMENT_FROM_CUSTOMER, partyId: c.record.id, party: c.record.name, amount,
          method: random.weighted({ 'ক্যাশ': 50, 'বিকাশ': 25, 'নগদ': 10, 'ব্যাংক': 12, 'অন্যান্য': 3 }),
          note: random.chance(0.25) ? random.pick(['বাকি আদায়', 'আংশিক পরিশোধ', 'সাপ্তাহিক হিসাব']) : '',
        });
      }
    }
    for (const s of suppliers) {
      if (s.due > 1000 && random.chance(0.1)) {
        const amount = random.chance(0.3) ? round(s.due, 2) : Math.min(s.due, round(s.due * random.real(0.4, 0.9), -3));
        s.due -= amount;
        book.add('payments', day, EVENING, {
          date: dateOf(day), type: PAYMENT_TO_SUPPLIER, partyId: s.record.id, party: s.record.name, amount,
          method: random.weighted({ 'ক্যাশ': 35, 'বিকাশ': 15, 'নগদ': 5, 'ব্যাংক': 43, 'অন্যান্য': 2 }),
          note: random.chance(0.25) ? random.pick(['বাকি পরিশোধ', 'চেক দেওয়া হয়েছে', 'ব্যাংক ট্রান্সফার']) : '',
        });
      }
    }
  }

  // Pictures come from a source of their own, so asking for them changes nothing else in the farm.
  const artist = randomSource(`pictures:${seed}`);
  const pictured = photos >= 1 ? flocks.slice(-Math.floor(photos)) : [];
  for (const flock of pictured) flock.record.photo = flockPhoto(artist, flock);
  const owner = personName(random);
  const phone = phoneNumber(random);
  const doc = {
    version: 1,
    settings: {
      businessName: 'Kavrel Poultry Farm',
      tagline: 'মুরগীর ফার্মের সম্পূর্ণ স্মার্ট ব্যবস্থাপনা',
      address: 'শ্রীমঙ্গল রোড, মৌলভীবাজার',
      owner,
      phone,
      whatsapp: phone,
      email: '',
      website: '',
      tradeLicense: `TRAD/MLV/${random.int(1000, 9999)}/${dateOf(first).slice(0, 4)}`,
      invoiceNote: 'আমাদের ফার্ম থেকে ক্রয়ের জন্য ধন্যবাদ।',
      logo: logo ? farmLogo(artist) : '',
      lowFeed: 300,
      lowMedicine: 100,
      mortalityAlert: 15,
    },
  };
  for (const key of COLLECTIONS) doc[key] = book.collection(key);
  return doc;
}
