// A stand-in audio context for the synthesiser's unit tests under node: it records every node
// made, every connection and every parameter call, keeps a settable clock, and decodes like a
// browser does, consuming (detaching) the bytes it is given.

export type ParamCall = [method: string, ...args: number[]];

export class FakeParam {
  readonly calls: ParamCall[] = [];
  constructor(public value: number) {}
  setValueAtTime(value: number, time: number): this {
    this.calls.push(['setValueAtTime', value, time]);
    return this;
  }
  exponentialRampToValueAtTime(value: number, time: number): this {
    this.calls.push(['exponentialRampToValueAtTime', value, time]);
    return this;
  }
  setTargetAtTime(value: number, time: number, timeConstant: number): this {
    this.calls.push(['setTargetAtTime', value, time, timeConstant]);
    return this;
  }
  cancelScheduledValues(time: number): this {
    this.calls.push(['cancelScheduledValues', time]);
    return this;
  }
}

export class FakeBuffer {
  readonly data: Float32Array;
  readonly numberOfChannels = 1;
  constructor(
    readonly length: number,
    readonly sampleRate: number,
  ) {
    this.data = new Float32Array(length);
  }
  getChannelData(): Float32Array {
    return this.data;
  }
}

export class FakeNode {
  readonly outputs: FakeNode[] = [];
  type = '';
  buffer: FakeBuffer | null = null;
  started: number | null = null;
  stopped: number | null = null;
  readonly gain = new FakeParam(1);
  readonly frequency = new FakeParam(350);
  readonly Q = new FakeParam(1);
  readonly playbackRate = new FakeParam(1);
  readonly delayTime = new FakeParam(0);
  constructor(
    readonly kind: string,
    readonly maxDelay = 0,
  ) {}
  connect(node: FakeNode): FakeNode {
    this.outputs.push(node);
    return node;
  }
  start(time = 0): void {
    this.started = time;
  }
  stop(time = 0): void {
    this.stopped = time;
  }
}

export class FakeContext {
  currentTime = 0;
  readonly sampleRate = 48000;
  state: 'suspended' | 'running' = 'suspended';
  readonly destination = new FakeNode('destination');
  readonly nodes: FakeNode[] = [];
  resumeCalls = 0;
  /** Byte length of every buffer handed to the decoder, before it consumed it. */
  readonly decodeInputs: number[] = [];
  /** Whether the next decodes succeed. */
  decodable = true;

  constructor(readonly options?: unknown) {}

  resume(): Promise<void> {
    this.resumeCalls += 1;
    this.state = 'running';
    return Promise.resolve();
  }
  private make(kind: string, maxDelay = 0): FakeNode {
    const node = new FakeNode(kind, maxDelay);
    this.nodes.push(node);
    return node;
  }
  createGain(): FakeNode {
    return this.make('gain');
  }
  createOscillator(): FakeNode {
    return this.make('oscillator');
  }
  createBufferSource(): FakeNode {
    return this.make('bufferSource');
  }
  createBiquadFilter(): FakeNode {
    return this.make('biquad');
  }
  createDelay(maxDelay = 1): FakeNode {
    return this.make('delay', maxDelay);
  }
  createBuffer(_channels: number, length: number, sampleRate: number): FakeBuffer {
    return new FakeBuffer(length, sampleRate);
  }
  decodeAudioData(bytes: ArrayBuffer): Promise<FakeBuffer> {
    this.decodeInputs.push(bytes.byteLength);
    structuredClone(bytes, { transfer: [bytes] }); // detaches `bytes`, as a real decoder does
    return this.decodable ? Promise.resolve(new FakeBuffer(100, 22050)) : Promise.reject(new Error('EncodingError'));
  }

  oscillators(): FakeNode[] {
    return this.nodes.filter((node) => node.kind === 'oscillator');
  }
}
