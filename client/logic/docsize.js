// How large the saved farm may grow. The host takes a request body of at most BODY_CAP bytes and refuses
// anything longer; the client measures every document it sends or reads, warns once half of that is used,
// and never sends one that is over it.
import { qty } from './format.js';

const MB = 1024 * 1024;

export const BODY_CAP = 256 * MB;
export const WARN_AT = BODY_CAP / 2;

/** Megabytes as the user reads them: Bengali digits, at most one fraction digit. */
const megabytes = (bytes) => qty(Math.round((bytes / MB) * 10) / 10);

/** The refusal of a save that the host would not take whole; the same words whoever noticed it. */
export const TOO_LARGE =
  `ফার্মের ডেটা ${megabytes(BODY_CAP)} MB সীমার চেয়ে বড় হয়ে গেছে, তাই সংরক্ষণ হয়নি। ` +
  'অপ্রয়োজনীয় ছবি মুছে আবার চেষ্টা করুন।';

/** @param {number} bytes  the document's size as sent */
export const overCap = (bytes) => bytes > BODY_CAP;

/**
 * The warning for a document of `bytes`, or '' while it uses no more than half of what the host takes.
 * @param {number} bytes
 */
export function sizeWarning(bytes) {
  if (!(bytes > WARN_AT)) return '';
  return (
    `সতর্কতা: ফার্মের ডেটা ${megabytes(bytes)} MB, সংরক্ষণের সীমা ${megabytes(BODY_CAP)} MB-এর অর্ধেক পেরিয়ে গেছে। ` +
    'এখনই ব্যাকআপ নিন এবং অপ্রয়োজনীয় ছবি মুছে ফেলুন।'
  );
}
