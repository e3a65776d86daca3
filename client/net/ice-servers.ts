// The ICE servers every peer connection of the mesh uses. Built in: public STUN servers only, no
// relay (TURN) server, so a pair that cannot reach each other directly falls back to the hub's
// bus. A host given ICE servers of its own (its "--ice" setting, served at "/api/ice") replaces
// that list, typically with a TURN server for friends behind strict NATs; the page asks once and
// keeps the built-in list when the host has none or does not answer. A page opened with
// "?ice=none" uses no servers at all, whatever the host says: peers on one LAN without internet
// then connect over their host candidates without waiting on servers they cannot reach.
// The tests' switch "?ice-test=relay" keeps a page's connections to relay (TURN) candidates, as
// if it sat behind a NAT that nothing but a relay gets through.

export const defaultIceServers: readonly RTCIceServer[] = [
  { urls: 'stun:stun.l.google.com:19302' },
  { urls: 'stun:stun.cloudflare.com:3478' },
  { urls: 'stun:global.stun.twilio.com:3478' },
];

export const hostIcePath = '/api/ice';
/** How long the first hub request waits for the host's list before going on without it. */
export const hostIceWaitMs = 3000;

const iceOff = (search: string): boolean => new URLSearchParams(search).get('ice') === 'none';

/** The page was opened with the tests' switch that allows relay candidates only. */
export const relayOnly = (search: string): boolean => new URLSearchParams(search).get('ice-test') === 'relay';

const copy = (server: RTCIceServer): RTCIceServer => ({
  ...server,
  urls: Array.isArray(server.urls) ? [...server.urls] : server.urls,
});

/**
 * The ICE servers for a page whose location has the query text `search` ("?ice=none&..."),
 * given the host's list (`null`: the host has none).
 */
export function iceServersFor(search: string, fromHost: readonly RTCIceServer[] | null = null): RTCIceServer[] {
  if (iceOff(search)) return [];
  return (fromHost ?? defaultIceServers).map(copy);
}

/** The host's list from the body of "/api/ice"; `null` when it has none or the body is not one. */
export function readHostIceServers(body: unknown): RTCIceServer[] | null {
  if (typeof body !== 'object' || body === null) return null;
  const list = (body as { iceServers?: unknown }).iceServers;
  if (!Array.isArray(list)) return null;
  const servers: RTCIceServer[] = [];
  for (const item of list as unknown[]) {
    if (typeof item !== 'object' || item === null) return null;
    const { urls, username, credential } = item as Record<string, unknown>;
    if (typeof urls !== 'string' || urls === '') return null;
    if (username === undefined && credential === undefined) {
      servers.push({ urls });
    } else if (typeof username === 'string' && typeof credential === 'string') {
      servers.push({ urls, username, credential });
    } else {
      return null;
    }
  }
  return servers;
}

/** The part of `fetch` this module uses. */
export type IceFetch = (url: string) => Promise<{ readonly ok: boolean; json(): Promise<unknown> }>;

/**
 * Asks the host for its list. `null` when it has none, or gives no list in `timeoutMs` (an older
 * host answers the path with the page, which is no JSON). Never rejects.
 */
export function fetchHostIceServers(
  get: IceFetch,
  setTimer: (run: () => void, ms: number) => unknown,
  timeoutMs = hostIceWaitMs,
): Promise<RTCIceServer[] | null> {
  const asked = get(hostIcePath)
    .then(async (reply) => (reply.ok ? readHostIceServers(await reply.json()) : null))
    .catch(() => null);
  const late = new Promise<null>((done) => setTimer(() => done(null), timeoutMs));
  return Promise.race([asked, late]);
}

/** A page's list: the array is filled in place when the host answers, and `ready` then settles. */
export interface PageIceServers {
  readonly servers: RTCIceServer[];
  readonly ready: Promise<void>;
}

/**
 * Starts with the built-in list (or none, for "?ice=none") and asks the host for its own. The
 * array is filled in place so that a record that copied it before the answer still sees the
 * host's servers; the mesh waits for `ready` before its first hub request, since a peer
 * connection is only ever made on what the hub answers.
 */
export function pageIceServers(
  search: string,
  get: IceFetch,
  setTimer: (run: () => void, ms: number) => unknown,
): PageIceServers {
  const servers = iceServersFor(search);
  if (iceOff(search)) return { servers, ready: Promise.resolve() };
  const ready = fetchHostIceServers(get, setTimer).then((fromHost) => {
    if (fromHost) servers.splice(0, servers.length, ...iceServersFor(search, fromHost));
  });
  return { servers, ready };
}
