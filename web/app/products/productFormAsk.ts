// Another page asks the products page to open on its add form (the sales page's first product).
let asked = false;

export function askProductForm(): void {
  asked = true;
}

export function productFormAsked(): boolean {
  return asked;
}

export function forgetProductFormAsk(): void {
  asked = false;
}
