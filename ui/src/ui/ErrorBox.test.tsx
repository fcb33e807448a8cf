import { render, screen } from '@testing-library/preact';
import { ErrorBox } from './ErrorBox';

describe('ErrorBox', () => {
  test.each([
    ['an English message', 'Access was refused. This device may still be waiting for approval.'],
    ['a Persian message', 'دسترسی به این سند مجاز نیست.'],
  ])('sets %s apart so that it takes its own direction', (_, message) => {
    render(<ErrorBox>{message}</ErrorBox>);
    const alert = screen.getByRole('alert');
    expect(alert.textContent).toBe(message);
    const text = alert.firstElementChild as HTMLElement;
    expect(text.getAttribute('dir')).toBe('auto');
    expect(text.textContent).toBe(message);
  });

  test('cuts a message of any length, as a server may word its refusal', () => {
    render(<ErrorBox>{'x'.repeat(1_000_000)}</ErrorBox>);
    expect(screen.getByRole('alert').textContent).toBe(`${'x'.repeat(1000)}…`);
  });

  test('leaves elements given to it as they are', () => {
    render(
      <ErrorBox>
        <span>could not reach the server</span>
        <button type="button">Try again</button>
      </ErrorBox>,
    );
    const alert = screen.getByRole('alert');
    expect([...alert.children].map((e) => e.tagName)).toEqual(['SPAN', 'BUTTON']);
    expect(alert.querySelector('[dir]')).toBeNull();
  });
});
