// Reads the core's queue of network sends (game/net/queue_transport.hpp) without parsing the game
// messages in it: the queue is a JSON array of entries, and an entry that carries a message
// (["b", n, message], ["t", n, [peer id, ...], message], ["s", n, message], ["r", n, message])
// hands its message on as the very text the core wrote, for the mesh to put on the wire as it
// is; the message is always the entry's last value. Only the rare entries without a message
// ("join", "close") and a targeted entry's peer list are parsed. The bridge (net-bridge.ts) calls this once per frame.

/** One queued send: a message's JSON text for "b", "s" and "r"; the entry's fields otherwise. */
export type QueuedSend =
  | { kind: 'b' | 's' | 'r'; serial: number; message: string }
  | { kind: 't'; serial: number; to: string[]; message: string }
  | { kind: 'join'; serial: number; room: string; selfId: string; name: string; makeRoom: boolean }
  | { kind: 'close'; serial: number };

const OpenBracket = 0x5b; // [
const CloseBracket = 0x5d; // ]
const OpenBrace = 0x7b; // {
const CloseBrace = 0x7d; // }
const Quote = 0x22; // "
const Backslash = 0x5c; // \

/** Where the JSON value opening at `start` ends (one past its last character); -1 if it does not. */
function valueEnd(text: string, start: number): number {
  let depth = 0;
  let inString = false;
  for (let i = start; i < text.length; i += 1) {
    const c = text.charCodeAt(i);
    if (inString) {
      if (c === Backslash) i += 1;
      else if (c === Quote) inString = false;
    } else if (c === Quote) {
      inString = true;
    } else if (c === OpenBracket || c === OpenBrace) {
      depth += 1;
    } else if (c === CloseBracket || c === CloseBrace) {
      depth -= 1;
      if (depth === 0) return i + 1;
    }
  }
  return -1;
}

// An entry with a message starts with its kind and serial: ["b",12,
const messageHead = /^\["([bsr])",(\d+),/;

// A targeted one, with its peers ahead of the message: ["t",12,["g1","g2"],
const targetedHead = /^\["t",(\d+),/;

/** A targeted entry: the peer list read as JSON, the message after it left as text. */
function readTargeted(entry: string, serial: number, listAt: number): QueuedSend | null {
  const listEnd = valueEnd(entry, listAt);
  if (entry.charCodeAt(listAt) !== OpenBracket || listEnd < 0 || entry[listEnd] !== ',') return null;
  let peers: unknown;
  try {
    peers = JSON.parse(entry.slice(listAt, listEnd));
  } catch {
    return null;
  }
  if (!Array.isArray(peers)) return null;
  const to = peers.filter((id): id is string => typeof id === 'string');
  return { kind: 't', serial, to, message: entry.slice(listEnd + 1, -1) };
}

function readEntry(entry: string): QueuedSend | null {
  const targeted = targetedHead.exec(entry);
  if (targeted) return readTargeted(entry, Number(targeted[1]), targeted[0].length);
  const head = messageHead.exec(entry);
  if (head) {
    const message = entry.slice(head[0].length, -1);
    return { kind: head[1] as 'b' | 's' | 'r', serial: Number(head[2]), message };
  }
  let fields: unknown;
  try {
    fields = JSON.parse(entry);
  } catch {
    return null;
  }
  if (!Array.isArray(fields)) return null;
  const [kind, serial, room, selfId, name, make] = fields as unknown[];
  if (typeof serial !== 'number') return null;
  if (kind === 'close') return { kind, serial };
  if (kind === 'join' && typeof room === 'string' && typeof selfId === 'string' && typeof name === 'string') {
    return { kind, serial, room, selfId, name, makeRoom: make === true };
  }
  return null;
}

/** The entries of one drained queue, in order; what cannot be read is left out. */
export function readSendQueue(text: string): QueuedSend[] {
  const sends: QueuedSend[] = [];
  if (text.charCodeAt(0) !== OpenBracket) return sends;
  let at = 1;
  while (at < text.length) {
    const c = text.charCodeAt(at);
    if (c === OpenBracket) {
      const end = valueEnd(text, at);
      if (end < 0) break;
      const send = readEntry(text.slice(at, end));
      if (send) sends.push(send);
      at = end;
    } else {
      at += 1; // the commas between entries, the closing bracket
    }
  }
  return sends;
}
