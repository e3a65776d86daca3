// A QR code drawn in the page as one SVG path: dark modules on a white square with the quiet
// zone that scanners need around it. Nothing leaves the page to draw it.
import type { JSX } from 'preact';
import { encode } from 'uqr';

const QuietZone = 4; // modules of white around the code

/** One "M x y h1 v1 h-1 z" square per dark module, in module units. */
export function qrPath(text: string): { size: number; d: string } {
  const { size, data } = encode(text, { ecc: 'M', border: QuietZone });
  let d = '';
  data.forEach((row, y) =>
    row.forEach((dark, x) => {
      if (dark) d += `M${x} ${y}h1v1h-1z`;
    }),
  );
  return { size, d };
}

export function QrCode(props: { text: string; label: string; class?: string }): JSX.Element {
  const { size, d } = qrPath(props.text);
  return (
    <svg
      class={props.class ? `qr ${props.class}` : 'qr'}
      viewBox={`0 0 ${size} ${size}`}
      role="img"
      aria-label={props.label}
      shape-rendering="crispEdges"
    >
      <rect width={size} height={size} fill="#ffffff" />
      <path d={d} fill="#081014" />
    </svg>
  );
}
