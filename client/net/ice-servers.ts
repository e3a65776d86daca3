// The ICE servers every peer connection of the mesh uses: public STUN servers only, no relay
// (TURN) server, so a pair that cannot reach each other directly falls back to the hub's bus.
// A page opened with "?ice=none" uses none at all: peers on one LAN without internet then connect
// over their host candidates without waiting on servers they cannot reach.

export const defaultIceServers: readonly RTCIceServer[] = [
  { urls: 'stun:stun.l.google.com:19302' },
  { urls: 'stun:stun.cloudflare.com:3478' },
  { urls: 'stun:global.stun.twilio.com:3478' },
];

/** The ICE servers for a page whose location has the query text `search` ("?ice=none&..."). */
export function iceServersFor(search: string): RTCIceServer[] {
  if (new URLSearchParams(search).get('ice') === 'none') return [];
  return defaultIceServers.map((server) => ({ ...server }));
}
