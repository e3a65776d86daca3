// A stand-in STUN and TURN server on one UDP port of the loopback, for the browser test of the
// host's ICE setting. It records the binding requests that show a browser asked it as a STUN
// server, and answers a TURN allocation with the challenge (401 with realm and nonce) that makes
// the browser send its credentials. Their integrity is keyed by MD5(user:realm:password), so a
// check that holds proves the browser has the exact password, which is never sent itself.
import { createHash, createHmac } from 'node:crypto';
import { createSocket } from 'node:dgram';

const cookie = 0x2112a442;
const bindingRequest = 0x0001;
const allocateRequest = 0x0003;
const allocateError = 0x0113;
const attr = { username: 0x0006, integrity: 0x0008, errorCode: 0x0009, realm: 0x0014, nonce: 0x0015 };
const realm = 'belvane.test';

export interface TurnAttempt {
  /** The USERNAME the browser sent, null on its first, unauthenticated request. */
  username: string | null;
  /** Its MESSAGE-INTEGRITY matches the password the test expects. */
  integrityOk: boolean;
}

export interface IceStandIn {
  readonly port: number;
  /** Every STUN message received, oldest first: binding requests and allocations. */
  readonly received: number;
  readonly bindings: number;
  readonly allocations: TurnAttempt[];
  close(): Promise<void>;
}

/** The attributes of a STUN message, with where each starts. */
function attributes(message: Buffer): { type: number; start: number; value: Buffer }[] {
  const found: { type: number; start: number; value: Buffer }[] = [];
  for (let at = 20; at + 4 <= message.length; ) {
    const type = message.readUInt16BE(at);
    const length = message.readUInt16BE(at + 2);
    found.push({ type, start: at, value: message.subarray(at + 4, at + 4 + length) });
    at += 4 + Math.ceil(length / 4) * 4;
  }
  return found;
}

function attribute(type: number, value: Buffer): Buffer {
  const padded = Buffer.alloc(4 + Math.ceil(value.length / 4) * 4);
  padded.writeUInt16BE(type, 0);
  padded.writeUInt16BE(value.length, 2);
  value.copy(padded, 4);
  return padded;
}

function errorReply(request: Buffer, code: number, reason: string, challenge: boolean): Buffer {
  const error = Buffer.concat([Buffer.from([0, 0, Math.floor(code / 100), code % 100]), Buffer.from(reason)]);
  const body = Buffer.concat([
    attribute(attr.errorCode, error),
    ...(challenge ? [attribute(attr.realm, Buffer.from(realm)), attribute(attr.nonce, Buffer.from('n0nce'))] : []),
  ]);
  const header = Buffer.alloc(20);
  header.writeUInt16BE(allocateError, 0);
  header.writeUInt16BE(body.length, 2);
  request.copy(header, 4, 4, 20); // cookie and transaction id
  return Buffer.concat([header, body]);
}

/** The message's integrity under the long-term credential (user, realm, password). */
function integrityHolds(message: Buffer, user: string, password: string, mi: { start: number; value: Buffer }): boolean {
  const signed = Buffer.from(message.subarray(0, mi.start));
  signed.writeUInt16BE(mi.start + 24 - 20, 2); // the length as if the message ended after it
  const key = createHash('md5').update(`${user}:${realm}:${password}`).digest();
  return createHmac('sha1', key).update(signed).digest().equals(mi.value);
}

/** Listens on 127.0.0.1 on a free port; `password` is the one the browser should prove. */
export async function startIceStandIn(password: string): Promise<IceStandIn> {
  const socket = createSocket('udp4');
  const state = { received: 0, bindings: 0, allocations: [] as TurnAttempt[] };
  socket.on('message', (message, from) => {
    if (message.length < 20 || message.readUInt32BE(4) !== cookie) return;
    state.received++;
    const type = message.readUInt16BE(0);
    if (type === bindingRequest) state.bindings++;
    if (type !== allocateRequest) return;
    const found = attributes(message);
    const user = found.find((a) => a.type === attr.username)?.value.toString() ?? null;
    const mi = found.find((a) => a.type === attr.integrity);
    state.allocations.push({ username: user, integrityOk: user !== null && !!mi && integrityHolds(message, user, password, mi) });
    // The first request gets the challenge; the answered one is refused, which ends the attempt.
    const reply = user === null ? errorReply(message, 401, 'Unauthorized', true) : errorReply(message, 403, 'Forbidden', false);
    socket.send(reply, from.port, from.address);
  });
  await new Promise<void>((done) => socket.bind(0, '127.0.0.1', done));
  return {
    port: socket.address().port,
    get received() {
      return state.received;
    },
    get bindings() {
      return state.bindings;
    },
    get allocations() {
      return [...state.allocations];
    },
    close: () => new Promise<void>((done) => socket.close(() => done())),
  };
}
