// The demo farm: what the window shows while nothing is stored, the source of the settings' defaults, and what
// the settings page's demo reset restores. Plain data written out, so it stands without the rest of the logic.

/** @typedef {import('./document.js').FarmDoc} FarmDoc */
/** @typedef {import('./document.js').Settings} Settings */

/** Owner and phone of the demo farm; the settings page shows them until the user enters the farm's own. */
export const DEMO_OWNER = 'মোঃ রফিকুল ইসলাম';
export const DEMO_PHONE = '01700000000';

/** @returns {Settings} */
export function demoSettings() {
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
        category: 'ডিম',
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
        category: 'লাইভ মুরগী',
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
        type: 'customer',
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
