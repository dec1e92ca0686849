import { isPlainObject } from "../../core/json";
import { weatherServicesOf } from "../../core/weather";
import { WeatherWidget, placeOf } from "../weather/WeatherWidget";
import type { BodyProps } from "./props";

export default function WeatherBody({ panel, data, patch }: BodyProps) {
  const services = weatherServicesOf(isPlainObject(data.settings) ? data.settings : {});
  return (
    <WeatherWidget
      cfg={placeOf(panel.weather)}
      // A place chosen from the widget names an untitled compartment.
      onChange={(weather) => patch(typeof panel.title === "string" && panel.title !== "" ? { weather } : { weather, title: "Météo" })}
      view={panel.vw}
      onView={(vw) => patch({ vw })}
      forecastBase={services.forecast}
      geocodeBase={services.geocode}
    />
  );
}
