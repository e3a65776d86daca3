// What a link holds when the browser cannot make a peer connection: WebRTC switched off (a
// privacy setting), missing from the engine, or a constructor that refuses. It never connects,
// opens no channel and turns down every description, so the link stays "failed" and everything
// between the two pages goes through the hub's relay; the watchdog still tries a real
// connection again now and then, in case the refusal was passing.
import type { MeshChannel, MeshPeerConnection, MeshStats } from './mesh-platform';

const refused = (): Promise<never> => Promise.reject(new Error('no peer connection in this browser'));

class ClosedChannel implements MeshChannel {
  readonly readyState = 'closed';
  readonly bufferedAmount = 0;
  onopen: ((event: unknown) => void) | null = null;
  onmessage: ((event: { data: unknown }) => void) | null = null;

  constructor(readonly label: string) {}

  send(): void {
    throw new Error('InvalidStateError: channel closed');
  }
}

export class UnconnectedPeer implements MeshPeerConnection {
  readonly connectionState = 'failed';
  readonly signalingState = 'stable';
  readonly localDescription = null;
  readonly remoteDescription = null;
  onicecandidate = null;
  onconnectionstatechange = null;
  onnegotiationneeded = null;
  ondatachannel = null;

  createDataChannel(label: string): MeshChannel {
    return new ClosedChannel(label);
  }
  setLocalDescription(): Promise<void> {
    return refused();
  }
  setRemoteDescription(): Promise<void> {
    return refused();
  }
  addIceCandidate(): Promise<void> {
    return refused();
  }
  restartIce(): void {}
  getStats(): Promise<MeshStats> {
    return refused();
  }
  close(): void {}
}
