// What the host says of itself: its version and the folder that holds the farm (desktop mode only).

/** @typedef {{version: string, dataFolder: string}} HostAbout */

/** @type {Promise<HostAbout|null>|null} */
let asked = null;

/**
 * The host's answer, asked once per page: the host does not change under a page that stays. A failed
 * answer (null) is not kept, so the next call asks again.
 * @returns {Promise<HostAbout|null>}
 */
export function hostAbout() {
  asked ??= fetch('/api/about', { cache: 'no-store' })
    .then((res) => (res.ok ? res.json() : null))
    .catch(() => null)
    .then((about) => {
      if (!about) asked = null;
      return about;
    });
  return asked;
}
