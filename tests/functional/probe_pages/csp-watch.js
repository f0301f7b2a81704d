// A classic script in the head: watches for policy violations before the inline script comes.
window.cspViolations = [];
document.addEventListener("securitypolicyviolation", (event) => {
  window.cspViolations.push(event.effectiveDirective || event.violatedDirective);
  window.dispatchEvent(new Event("probe-csp"));
});
