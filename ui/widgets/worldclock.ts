// The world clock's zones: the cities offered by name, the zones this engine
// knows (under their current names), the time and date in a zone, its offset
// from here, and the lookup of what the user types.

export interface WorldClockItem {
  id: string;
  label: string;
  tz: string;
  [key: string]: unknown;
}

export const defaultWorldClock: readonly WorldClockItem[] = Object.freeze([{ id: "paris", label: "Paris", tz: "Europe/Paris" }]);

export const worldCities: readonly { name: string; tz: string }[] = Object.freeze([
  { name: "Paris", tz: "Europe/Paris" },
  { name: "Londres", tz: "Europe/London" },
  { name: "New York", tz: "America/New_York" },
  { name: "Montréal", tz: "America/Toronto" },
  { name: "Los Angeles", tz: "America/Los_Angeles" },
  { name: "Mexico", tz: "America/Mexico_City" },
  { name: "Papeete", tz: "Pacific/Tahiti" },
  { name: "Nouméa", tz: "Pacific/Noumea" },
  { name: "Saint-Denis (Réunion)", tz: "Indian/Reunion" },
  { name: "Fort-de-France", tz: "America/Martinique" },
  { name: "Dubaï", tz: "Asia/Dubai" },
  { name: "Tokyo", tz: "Asia/Tokyo" },
  { name: "Sydney", tz: "Australia/Sydney" },
  { name: "Casablanca", tz: "Africa/Casablanca" },
]);

/** Zones the engine may list under a name the zone database has since replaced. */
export const renamedZones: Readonly<Record<string, string>> = Object.freeze({
  "Asia/Calcutta": "Asia/Kolkata",
  "Europe/Kiev": "Europe/Kyiv",
  "Asia/Saigon": "Asia/Ho_Chi_Minh",
  "Asia/Katmandu": "Asia/Kathmandu",
  "Asia/Rangoon": "Asia/Yangon",
  "America/Godthab": "America/Nuuk",
  "Atlantic/Faeroe": "Atlantic/Faroe",
  "Pacific/Enderbury": "Pacific/Kanton",
  "Pacific/Truk": "Pacific/Chuuk",
  "Pacific/Ponape": "Pacific/Pohnpei",
  "America/Buenos_Aires": "America/Argentina/Buenos_Aires",
});

function knownZone(id: string): boolean {
  try {
    new Intl.DateTimeFormat("en", { timeZone: id });
    return true;
  } catch {
    return false;
  }
}

/** The id the engine resolves a zone to (itself when unknown), for comparing zones. */
const resolved = new Map<string, string>();
export function resolvedZone(id: string): string {
  let r = resolved.get(id);
  if (r === undefined) {
    try {
      r = new Intl.DateTimeFormat("en", { timeZone: id }).resolvedOptions().timeZone;
    } catch {
      r = id;
    }
    resolved.set(id, r);
  }
  return r;
}

/** The zones the engine supports, renamed ones under their current name; the cities' zones when it cannot list them. */
export function listTimeZones(): string[] {
  const supported = (Intl as { supportedValuesOf?: (key: string) => string[] }).supportedValuesOf;
  let ids: string[];
  try {
    ids = typeof supported === "function" ? supported("timeZone") : [];
  } catch {
    ids = [];
  }
  if (ids.length === 0) return worldCities.map((c) => c.tz);
  const out = ids.map((id) => (Object.hasOwn(renamedZones, id) && knownZone(renamedZones[id]) ? renamedZones[id] : id));
  return [...new Set(out)];
}

export const timeZoneIds: readonly string[] = Object.freeze(listTimeZones());

let offeredOnce: readonly string[] | null = null;
/** The engine's zones as the add field offers them (worked out once). */
export function offeredZoneIds(): readonly string[] {
  offeredOnce ??= Object.freeze(offeredZones(timeZoneIds));
  return offeredOnce;
}

export const localZone = (): string => new Intl.DateTimeFormat().resolvedOptions().timeZone;

/** French names of the zone database's places that French writes otherwise (the id's last segment → the name). */
const frenchPlaces: Readonly<Record<string, string>> = Object.freeze(
  Object.fromEntries(
    (
      "Cairo=Le Caire|Moscow=Moscou|Vienna=Vienne|Athens=Athènes|Brussels=Bruxelles|Copenhagen=Copenhague|Lisbon=Lisbonne|" +
      "Warsaw=Varsovie|Bucharest=Bucarest|Algiers=Alger|Addis_Ababa=Addis-Abeba|Beirut=Beyrouth|Jerusalem=Jérusalem|" +
      "Damascus=Damas|Baghdad=Bagdad|Tehran=Téhéran|Riyadh=Riyad|Kabul=Kaboul|Kathmandu=Katmandou|" +
      "Ho_Chi_Minh=Hô Chi Minh-Ville|Singapore=Singapour|Seoul=Séoul|Manila=Manille|Havana=La Havane|Sao_Paulo=São Paulo|" +
      "Bogota=Bogotá|St_Johns=Saint-Jean de Terre-Neuve|Andorra=Andorre|Malta=Malte|Nicosia=Nicosie|Azores=Açores|" +
      "Canary=Canaries|Madeira=Madère|Tbilisi=Tbilissi|Yerevan=Erevan|Baku=Bakou|Tashkent=Tachkent|Samarkand=Samarcande|" +
      "Macau=Macao|Easter=Île de Pâques|Marquesas=Marquises|Mauritius=Maurice|Mahe=Mahé|Bermuda=Bermudes|" +
      "Cape_Verde=Cap-Vert|Faroe=Féroé|Guernsey=Guernesey|Isle_of_Man=Île de Man|Vatican=Vatican|San_Marino=Saint-Marin|" +
      "Yekaterinburg=Iekaterinbourg|Ulaanbaatar=Oulan-Bator|Yangon=Rangoun|Muscat=Mascate|Kuwait=Koweït|Bahrain=Bahreïn|" +
      "Amman=Amman|Mexico_City=Mexico|Tahiti=Papeete|Noumea=Nouméa|Reunion=Saint-Denis (Réunion)|Martinique=Fort-de-France|" +
      "Guadeloupe=Guadeloupe|Cayenne=Cayenne|Mayotte=Mayotte|Miquelon=Saint-Pierre-et-Miquelon|London=Londres|Dubai=Dubaï|" +
      "Kyiv=Kyiv|Zurich=Zurich|Prague=Prague|Belgrade=Belgrade|Sofia=Sofia|Budapest=Budapest|Chisinau=Chișinău|Tunis=Tunis|" +
      "DumontDUrville=Dumont-d'Urville"
    )
      .split("|")
      .map((pair) => pair.split("=")),
  ),
);

/** The city's French name for a zone of the cities, else the place's French name, else the id's last segment with blanks. */
export function zoneName(tz: string): string {
  const city = worldCities.find((c) => c.tz === tz);
  if (city) return city.name;
  const place = tz.split("/").pop() ?? tz;
  return Object.hasOwn(frenchPlaces, place) ? frenchPlaces[place] : place.replace(/_/g, " ");
}

/** Whether a zone id names a place (an area and a place, outside "Etc"). */
export function isPlaceZone(tz: string): boolean {
  return tz.includes("/") && !tz.startsWith("Etc/");
}

/** A name as compared for sameness: no accents, case or punctuation. */
const folded = (name: string) =>
  name
    .normalize("NFD")
    .replace(/[\u0300-\u036f]/g, "")
    .replace(/[^a-z0-9]/gi, "")
    .toLowerCase();

/**
 * The zones offered by name, each name once: an alias the database keeps
 * under a name already offered ("Montreal" beside the city "Montréal") is
 * left out; the cities' zones come first so that their names win.
 */
export function offeredZones(zones: readonly string[]): string[] {
  const cityZones = new Set(worldCities.map((c) => c.tz));
  // Only places: a zone id that names none ("UTC", "EST5EDT", "Etc/GMT+5")
  // would be offered as its raw id.
  const places = zones.filter((z) => cityZones.has(z) || isPlaceZone(z));
  const ordered = [...places.filter((z) => cityZones.has(z)), ...places.filter((z) => !cityZones.has(z))];
  const seen = new Set<string>();
  const kept = new Set<string>();
  for (const z of ordered) {
    const key = folded(zoneName(z));
    if (seen.has(key)) continue;
    seen.add(key);
    kept.add(z);
  }
  return zones.filter((z) => kept.has(z));
}

const partFormats = new Map<string, Intl.DateTimeFormat>();
function partsIn(date: Date, tz: string | undefined): Record<string, number> {
  const key = tz ?? "";
  let f = partFormats.get(key);
  if (f === undefined) {
    f = new Intl.DateTimeFormat("en-US", {
      timeZone: tz,
      year: "numeric",
      month: "numeric",
      day: "numeric",
      hour: "numeric",
      minute: "numeric",
      hourCycle: "h23",
    });
    partFormats.set(key, f);
  }
  const out: Record<string, number> = {};
  for (const p of f.formatToParts(date)) if (p.type !== "literal") out[p.type] = Number(p.value);
  return out;
}

/** Hours (0 to 23) and minutes in the zone. Throws for a zone the engine does not know. */
export function zoneClock(date: Date, tz: string): { hours: number; minutes: number } {
  const p = partsIn(date, tz);
  return { hours: p.hour % 24, minutes: p.minute };
}

function wallClock(p: Record<string, number>): number {
  return Date.UTC(p.year, p.month - 1, p.day, p.hour % 24, p.minute);
}

/** Minutes the zone's wall clock (date and time) is ahead of the local one, to a multiple of 15. */
export function zoneOffset(date: Date, tz: string): number {
  const diff = (wallClock(partsIn(date, tz)) - wallClock(partsIn(date, undefined))) / 60000;
  return Math.round(diff / 15) * 15 || 0;
}

export function offsetText(minutes: number): string {
  if (minutes === 0) return "même heure qu'ici";
  const a = Math.abs(minutes);
  const rest = a % 60;
  return `${minutes > 0 ? "+" : "\u2212"}${Math.floor(a / 60)} h${rest ? String(rest).padStart(2, "0") : ""} par rapport à ici`;
}

const dateFormats = new Map<string, Intl.DateTimeFormat>();
/** The French short weekday, day and short month in the zone. */
export function zoneDate(date: Date, tz: string): string {
  let f = dateFormats.get(tz);
  if (f === undefined) {
    f = new Intl.DateTimeFormat("fr-FR", { timeZone: tz, weekday: "short", day: "numeric", month: "short" });
    dateFormats.set(tz, f);
  }
  return f.format(date);
}

export const isNight = (hours: number): boolean => hours < 7 || hours >= 20;

/** The zone a typed text names: a zone id, a city's name, a zone's French name, then its own, ignoring case. */
export function lookupZone(text: string, zones: readonly string[] = timeZoneIds): string | null {
  const t = text.trim().toLowerCase();
  if (t === "") return null;
  const byId = zones.find((z) => z.toLowerCase() === t);
  if (byId !== undefined) return byId;
  const city = worldCities.find((c) => c.name.toLowerCase() === t);
  if (city !== undefined) return city.tz;
  return (
    zones.find((z) => zoneName(z).toLowerCase() === t) ??
    // The database's own (English) place name still finds its zone.
    zones.find((z) => (z.split("/").pop() ?? z).replace(/_/g, " ").toLowerCase() === t) ??
    null
  );
}

export function worldClockOf(value: unknown): WorldClockItem[] | undefined {
  if (!Array.isArray(value)) return undefined;
  return value.filter(
    (v): v is WorldClockItem =>
      typeof v === "object" && v !== null && typeof v.id === "string" && typeof v.label === "string" && typeof v.tz === "string",
  );
}
