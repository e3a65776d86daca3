// What the page asks the host that serves it, once the page shows: the addresses other machines
// of the network reach it at ("/api/lan", for the lobby's invitations and the menu's LAN line) and
// whether it offers the Windows program ("/Belvane.exe"). Neither answer delays anything, and a
// failed request changes nothing. The screens (screens.ts) own one and redraw on its answers.
import { inviteAddress } from './invite';

export interface HostRequests {
  /** The host's LAN URLs ("/api/lan"); null when the page's server keeps no such list. */
  lanUrls(): Promise<string[] | null>;
  /** Whether "/Belvane.exe" is the Windows program rather than the page (one HEAD request). */
  offersProgram(): Promise<boolean>;
}

export const browserHostRequests: HostRequests = {
  lanUrls: async () => {
    try {
      const body: unknown = await (await fetch('/api/lan')).json();
      const urls = (body as { urls?: unknown } | null)?.urls;
      return Array.isArray(urls) ? urls.filter((url): url is string => typeof url === 'string') : null;
    } catch {
      return null; // not JSON: a server that answers every path with the page
    }
  },
  offersProgram: async () => {
    const reply = await fetch('/Belvane.exe', { method: 'HEAD' });
    return reply.ok && !(reply.headers.get('Content-Type') ?? '').startsWith('text/html');
  },
};

export class HostProbes {
  /** The host's LAN URLs, once asked. */
  lanUrls: string[] = [];
  /** The download row shows until "/Belvane.exe" turns out to be the page. */
  programOffered = true;

  constructor(
    private readonly requests: HostRequests,
    private readonly changed: () => void,
  ) {}

  /** Asks both questions; settles when both have an answer or failed. */
  async probe(): Promise<void> {
    const lan = this.requests.lanUrls().then((urls) => {
      this.lanUrls = urls ?? [];
      this.changed();
    });
    const program = this.requests.offersProgram().then((offered) => {
      this.programOffered = offered;
      this.changed();
    });
    await Promise.allSettled([lan, program]);
  }

  /** The URL that other machines of the network open to play here; null when none is known. */
  networkAddress(): string | null {
    return inviteAddress(this.lanUrls);
  }
}
