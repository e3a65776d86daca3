// Puts the screens into the page. The served page already holds the first paint (the menu with
// default values under the loading screen); rendering over it reuses those elements, so the
// client takes over without a flash.
import { render } from 'preact';

import { App } from './app';
import { Screens } from './screens';

export function mountScreens(root: HTMLElement, screens: Screens): void {
  render(<App screens={screens} />, root);
}

/** The markup of the first paint, as the client draws it before anything is known. */
export function firstPaintMarkup(): string {
  const scratch = document.createElement('div');
  render(<App screens={new Screens()} />, scratch);
  // Input values are properties; the served page states them as attributes.
  for (const input of scratch.querySelectorAll('input')) input.setAttribute('value', input.value);
  const markup = scratch.innerHTML;
  render(null, scratch);
  return markup;
}
