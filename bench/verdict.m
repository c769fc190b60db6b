function s = verdict(ok)
% VERDICT  'met' or 'MISSED', for a benchmark's target.
  if ok, s = 'met'; else, s = 'MISSED'; end
end
