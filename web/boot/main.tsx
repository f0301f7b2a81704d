import "../styles/index.css";
import "./bridgeGlobals";
import { startPage } from "./startPage";

void startPage({ preset: window.__DAFREL_SCREEN__, search: window.location.search });
