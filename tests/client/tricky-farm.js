// A small farm holding one record of every kind with the values that exports get wrong: quotes, commas, line
// breaks, Bengali, formula-like texts, markup, a sum that is not a short decimal, empty texts and notes. The
// feed usage is an empty list.
import { farm } from './farm-fixture.js';

export const MARKUP = '<img src=x onerror=window.__xss=1>';
export const THIRD = 0.1 * 3;

/** The farm, with `settings` over the demo settings. */
export const tricky = (settings = {}) =>
  farm({
    sheds: [{ id: 'SH-1', name: 'শেড "এ", ১', type: 'ব্রয়লার', capacity: 1500, status: 'চালু', note: 'লাইন ১\nলাইন ২' }],
    batches: [
      {
        id: 'B-1',
        batchNo: '=1+1',
        shedId: 'SH-1',
        shed: 'শেড "এ", ১',
        type: 'ব্রয়লার',
        breed: '+কব',
        startDate: '2026-09-01',
        initialBirds: 1000,
        status: 'চলমান',
        note: '',
      },
    ],
    chickPurchases: [
      {
        id: 'CP-1',
        date: '2026-09-01',
        batchId: 'B-1',
        batch: '=1+1',
        supplierId: 'SP-1',
        supplier: '-হ্যাচারি',
        birds: 3,
        rate: 0.1,
        total: THIRD,
        paid: 0.1,
      },
    ],
    feeds: [{ id: 'F-1', name: '@ফিড', brand: 'A,B', unit: 'কেজি', openingStock: 10, minStock: 0 }],
    feedPurchases: [
      { id: 'FP-1', date: '2026-09-02', feedId: 'F-1', feed: '@ফিড', quantity: 0.1, rate: 3, total: THIRD, paid: 0 },
    ],
    medicines: [{ id: 'M-1', name: MARKUP, category: 'ভ্যাকসিন', unit: 'ডোজ', openingStock: 100, minStock: 10, expiry: '' }],
    medicinePurchases: [{ id: 'MP-1', date: '2026-09-05', medicineId: 'M-1', medicine: MARKUP, quantity: 50 }],
    treatments: [
      { id: 'T-1', date: '2026-09-06', batchId: 'B-1', batch: '=1+1', medicineId: 'M-1', medicine: MARKUP, quantity: 20 },
    ],
    daily: [
      {
        id: 'D-1',
        date: '2026-09-23',
        batchId: 'B-1',
        batch: '=1+1',
        mortality: 2,
        cull: 1,
        avgWeight: 1.15,
        feedKg: 92,
        waterLitres: 180,
        temp: 29,
        note: 'কাশি, "হাঁচি"\r\nদেখুন',
      },
    ],
    eggs: [{ id: 'E-1', date: '2026-09-24', batchId: 'B-1', batch: '=1+1', total: 560, broken: 8, saleable: 552, note: '' }],
    sales: [
      {
        id: 'S-1',
        invoice: 'PF-0001',
        date: '2026-09-24',
        category: 'লাইভ মুরগী',
        batchId: 'B-1',
        batch: '=1+1',
        customerId: 'C-1',
        customer: '=HYPERLINK("x")',
        quantity: 10,
        unit: 'পাখি',
        rate: 0.1,
        total: 1,
        paid: 2,
      },
    ],
    customers: [{ id: 'C-1', name: '=HYPERLINK("x")', phone: '', address: 'সিলেট, বাংলাদেশ', note: '' }],
    suppliers: [{ id: 'SP-1', name: '-হ্যাচারি', type: 'হ্যাচারি', phone: '+8801800000001', address: '' }],
    payments: [
      {
        id: 'P-1',
        date: '2026-09-24',
        type: 'customer',
        partyId: 'C-1',
        party: '=HYPERLINK("x")',
        amount: 0.5,
        method: 'বিকাশ',
        note: '',
      },
    ],
    expenses: [{ id: 'X-1', date: '2026-09-24', category: 'বিদ্যুৎ', title: 'ফ্যান, লাইট', amount: THIRD, note: '@মাস' }],
  }, settings);
