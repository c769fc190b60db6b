function t = fastest(f, reps)
% FASTEST  The benchmarks' timer: the fastest of REPS calls of F, in seconds. F's result is
% kept, so that the host cannot skip the work.
  t = inf;
  for r = 1:reps
    tic; y = f(); t = min(t, toc); %#ok<NASGU>
  end
end
