// Words a farm in the Sylhet division is written in: places, people, businesses, and the notes its
// keepers leave. Only text; the farm's events are in farm.mjs.

export const PLACES = [
  'মৌলভীবাজার', 'শ্রীমঙ্গল', 'কমলগঞ্জ', 'কুলাউড়া', 'রাজনগর', 'বড়লেখা', 'জুড়ী', 'সিলেট', 'হবিগঞ্জ', 'বাহুবল',
  'নবীগঞ্জ', 'ফেঞ্চুগঞ্জ', 'বিশ্বনাথ', 'গোলাপগঞ্জ', 'শায়েস্তাগঞ্জ', 'ভানুগাছ', 'মুন্সিবাজার', 'শমশেরনগর',
];
export const ROADS = ['বাজার রোড', 'স্টেশন রোড', 'কলেজ রোড', 'চৌমুহনা', 'বাসস্ট্যান্ড', 'হাসপাতাল রোড', 'নতুন বাজার'];
export const GIVEN = [
  'আব্দুল', 'রহিম', 'করিম', 'জামাল', 'সেলিম', 'নাসির', 'হারুন', 'মনির', 'শফিক', 'রুবেল', 'সাইদুল', 'আনোয়ার',
  'মাহবুব', 'কামরুল', 'জসিম', 'ফয়সাল', 'তারেক', 'বাবুল', 'লিটন', 'শাহীন', 'রাশেদ', 'সোহেল', 'মিজানুর', 'আলমগীর',
  'রতন', 'বিপ্লব', 'সুমন', 'প্রদীপ', 'গোপাল', 'নিতাই', 'রুমানা', 'শাহনাজ', 'নাসরিন', 'ফাতেমা',
];
export const FAMILY = [
  'মিয়া', 'উদ্দিন', 'হোসেন', 'আহমদ', 'আলী', 'চৌধুরী', 'রহমান', 'ইসলাম', 'দাস', 'দেব', 'পাল', 'বেগম',
];
export const DOCTORS = [
  'ডা. মাহমুদ হাসান', 'ডা. সুমি আক্তার', 'উপজেলা প্রাণিসম্পদ অফিস', 'কোম্পানির টেকনিক্যাল অফিসার',
];

export const BROILER_BREEDS = ['কব ৫০০', 'রস ৩০৮', 'আরবার একর', 'হাবার্ড ক্লাসিক'];
export const LAYER_BREEDS = ['হাই-লাইন ব্রাউন', 'আইসা ব্রাউন', 'নভোজেন ব্রাউন', 'বোভান্স হোয়াইট', 'শেভার ৫৭৯'];

export const DAILY_NOTES = [
  'স্বাভাবিক', 'খাবার একটু কম খেয়েছে', 'গরমে হাঁপাচ্ছে, পর্দা খোলা হয়েছে', 'পাতলা পায়খানা দেখা গেছে',
  'লিটার ভেজা, বদলানো হয়েছে', 'ভ্যাকসিনের পর একটু দুর্বল', 'বিদ্যুৎ ছিল না ৩ ঘণ্টা', 'ওজন ভালো বাড়ছে',
];
export const HIGH_DEATHS_NOTE = 'মৃত্যু বেশি, ডাক্তারকে জানানো হয়েছে';

/** The batch-number letter for the n-th batch of a kind started in one month: A, B, C, ... */
export const batchLetter = (n) => String.fromCharCode(65 + n);

const BN_DIGITS = '০১২৩৪৫৬৭৮৯';
/** Western digits written as Bengali ones. */
export const bengaliDigits = (value) => String(value).replace(/[0-9]/g, (d) => BN_DIGITS[d]);

export const MONTHS = [
  'জানুয়ারি', 'ফেব্রুয়ারি', 'মার্চ', 'এপ্রিল', 'মে', 'জুন',
  'জুলাই', 'আগস্ট', 'সেপ্টেম্বর', 'অক্টোবর', 'নভেম্বর', 'ডিসেম্বর',
];

/** A person's name, a phone number and an address, from `random`. */
export const personName = (random) => `${random.pick(GIVEN)} ${random.pick(FAMILY)}`;
export const phoneNumber = (random) =>
  `01${random.pick([3, 5, 6, 7, 8, 9])}${String(random.int(0, 99999999)).padStart(8, '0')}`;
export const address = (random) =>
  random.chance(0.6) ? `${random.pick(ROADS)}, ${random.pick(PLACES)}` : random.pick(PLACES);

// Businesses by what they buy from the farm or sell to it; each maker takes `random`.
export const CUSTOMER_NAMES = {
  eggs: [
    (r) => `${r.pick(GIVEN)} স্টোর`,
    (r) => `${r.pick(PLACES)} ডিম ঘর`,
    (r) => `মায়ের দোয়া ${r.pick(['স্টোর', 'ভান্ডার'])}`,
  ],
  birds: [(r) => `${r.pick(GIVEN)} ব্রয়লার হাউস`, (r) => `${r.pick(PLACES)} মুরগী আড়ত`, personName],
  hotel: [(r) => `${r.pick(PLACES)} ${r.pick(['হোটেল', 'রেস্টুরেন্ট', 'কাবাব ঘর'])}`],
  mixed: [personName, (r) => `${r.pick(GIVEN)} ট্রেডার্স`],
};
export const SUPPLIER_NAMES = {
  'হ্যাচারি': [(r) => `${r.pick(['নাহার', 'প্যারাগন', 'কাজী', 'আফিল', 'সিপি'])} হ্যাচারি (${r.pick(PLACES)})`],
  'ফিড': [(r) => `${r.pick(PLACES)} ফিড সেন্টার`, (r) => `${r.pick(GIVEN)} পোল্ট্রি ফিড`],
  'ওষুধ/ভ্যাকসিন': [(r) => `${r.pick(GIVEN)} ভেট ফার্মেসি`, (r) => `${r.pick(PLACES)} এনিমেল হেলথ`],
  'সরঞ্জাম': [(r) => `${r.pick(PLACES)} পোল্ট্রি সরঞ্জাম`],
  'অন্যান্য': [(r) => `${r.pick(GIVEN)} এন্টারপ্রাইজ`],
};
