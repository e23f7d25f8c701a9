// The program's version, as the build put it into the bundle, and the footer's line that names it.
/* global KAVREL_VERSION */

/** The version the bundle was built as ("1.0.0"); empty when the modules run unbundled, as under node. */
export const PROGRAM_VERSION = typeof KAVREL_VERSION === 'string' ? KAVREL_VERSION : '';

/** The footer's line naming the program and its version. */
export const footerVersionText = (version) => `V${version} POULTRY FARM DESKTOP • Trevano`;
