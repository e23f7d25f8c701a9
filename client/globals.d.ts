// Names the page and the build give the client, for the type check.

interface Window {
  /** The farm as app.html asked for it while the page loaded; taken once by the first read. */
  kavrelFarmReply?: Promise<Response>;
}

/** The program's version, put into the bundle by the build; undefined when the modules run unbundled. */
declare const KAVREL_VERSION: string | undefined;
