// Where the other machines of the network reach this host, chosen from its LAN list
// ("/api/lan"), and the link that brings them straight into a room. A machine often has several
// addresses (Wi-Fi, a wired port, a VPN, a container bridge), and only one goes on the card:
// home and office networks use 192.168/16 most, then 10/8, then 172.16/12 (where container
// bridges also live); public addresses come after those, and link-local ones, which a network
// hands out only when nothing else answered, come last.

const ipv4Url = /^http:\/\/(\d{1,3})\.(\d{1,3})\.\d{1,3}\.\d{1,3}(?::\d+)?$/;

/** Lower ranks come first on the invitation. */
export function addressRank(url: string): number {
  const match = ipv4Url.exec(url);
  if (!match) return 3;
  const a = Number(match[1]);
  const b = Number(match[2]);
  if (a === 192 && b === 168) return 0;
  if (a === 10) return 1;
  if (a === 172 && b >= 16 && b <= 31) return 2;
  if (a === 169 && b === 254) return 4;
  return 3;
}

/** The URL to give the others, or null when the host listed none. Ties keep the host's order. */
export function inviteAddress(urls: readonly string[]): string | null {
  let best: string | null = null;
  for (const url of urls) {
    if (best === null || addressRank(url) < addressRank(best)) best = url;
  }
  return best;
}

/** The link that opens a page at `origin` straight into room `code`. */
export function joinLinkFor(origin: string, code: string): string {
  return `${origin}/?join=${code}`;
}
